# GoogleTest for every test program, added once: Debian's package for the
# native builds, and for Windows built from Debian's sources with the cross
# compiler. Both give the targets GTest::gtest, GTest::gtest_main and (natively)
# GTest::gmock.
if(WIN32)
    set(TQ_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TQ_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # Unoptimised, as the test programs' own files are (below): gtest-all
    # alone took a tenth of the Windows tree's compile time at -O3.
    target_compile_options(gtest PRIVATE -O0)
    target_compile_options(gtest_main PRIVATE -O0)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Registers a test program's cases with ctest, one ctest test per case, as
# gtest_discover_tests does (the options after SLOW go to it). With SLOW, the
# cases that the --gtest_filter pattern SLOW matches are labelled `slow`:
# those that wait on a clock or repeat a whole load for seconds.
# `make quick-windows` leaves them out; `make test` runs them.
#
# In the sanitizers' tree the program runs whole instead, one process for
# all its cases: the sanitizers' start-up and leak check then come once a
# program, not once for each of 770 cases (30 CPU seconds, against 3 for the
# programs run whole), and the cases run one after another in one process,
# as the native tree's one process a case does not try. A failing case is
# named in the program's output.
function(tq_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 TQ "" "SLOW" "")
    if(TQ_SANITIZE)
        add_test(NAME ${target} COMMAND ${target})
    elseif(TQ_SLOW)
        gtest_discover_tests(${target} TEST_FILTER "-${TQ_SLOW}" ${TQ_UNPARSED_ARGUMENTS})
        gtest_discover_tests(${target} TEST_FILTER "${TQ_SLOW}" TEST_LIST ${target}_SLOW_TESTS
            PROPERTIES LABELS slow ${TQ_UNPARSED_ARGUMENTS})
    else()
        gtest_discover_tests(${target} ${TQ_UNPARSED_ARGUMENTS})
    endif()
endfunction()

# The test programs' own files are compiled without optimisation. They are
# most of each tree's compile time: GoogleTest's macros take twice as long to
# compile at -O2 as at -O0, and almost three times as long at -O1 under the
# sanitizers. How fast a test body runs does not matter; the code it tests
# keeps its tree's flags.
# In the sanitizers' tree the fuzzers' coverage counters are left out of them
# too (another 40% of their compile time): no fuzzer runs a test program.
add_library(tq_test_code INTERFACE)
if(NOT MSVC)
    target_compile_options(tq_test_code INTERFACE -O0)
endif()
if(TQ_BUILD_FUZZER)
    target_compile_options(tq_test_code INTERFACE -fno-sanitize=fuzzer-no-link)
endif()
