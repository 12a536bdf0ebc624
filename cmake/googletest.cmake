# GoogleTest for every test program, added once: Debian's package for the
# native builds, and for Windows built from Debian's sources with the cross
# compiler. Both give the targets GTest::gtest, GTest::gtest_main and (natively)
# GTest::gmock.
if(WIN32)
    set(TQ_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TQ_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)
