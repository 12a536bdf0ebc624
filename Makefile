# The commands a panel developer types. CMake and its presets do the work.
#
#   make test    build everything and run every test, its stages two at a time (what CI runs)
#   make quick   the inner loop: the native build, as far as it changed, and its tests
#   make quick-windows  the same for the Windows tests under Wine, the slow ones left out
#   make lint-changed   the lint of the C++ files changed against main (or LINT_BASE)
#   make demo    the module at work in the emulated host, and `try` on the example panel
#   make bench   the cost of one gauge update against the bare host calls, the readers'
#                rate and memory on hostile inputs (bench-readers-windows: under Wine), and
#                check, its lint and try's set-up on made aircraft and the corpus's largest
#   make fuzz    fuzz the monitor, each file reader, the script evaluator and check,
#                FUZZ_SECONDS each (default 300)
#   make coverage  line and branch coverage of monitor/ by the native tests
#   make dll     the Windows DLL, build/mingw/kvr_p3d_tessel_quorin_x64.dll
#   make soak    load, run and unload the DLL 1000 times under Wine, memory watched
#   make package the kit for panel developers, dist/kvr_p3d_tessel_quorin_x64-<version>.zip
#   make reproducible  builds the kit in two fresh clones and compares the bytes
#   make lint    the emulator's rooms' includes, then clang-tidy and cppcheck over all our C++ files
#   make format  lays out all our C++ files as .clang-format says
#
# Every compile goes through ccache (set in CMakePresets.json), in the cache
# of the user who builds, so a fresh clone reuses what another one compiled.

# One target at a time: the build trees, the Wine prefix and its server are
# shared by several targets, so `make -j X Y` runs them in turn (each build
# runs its own jobs in parallel). `make test` shares the two cores out by
# itself, stage by stage (below).
.NOTPARALLEL:

# libclang-rt-dev follows the default clang's version, as the clang package does.
NATIVE_PACKAGES := cmake ninja-build g++ clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev ccache python3
COVERAGE_PACKAGES := gcovr
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest ccache
LINT_PACKAGES := clang-tidy-22 cppcheck clang-format

.PHONY: all test quick quick-windows native-deps test-native test-sanitize bench bench-readers-windows fuzz-build fuzz-short fuzz \
	coverage windows-deps dll windows-build test-windows soak kit-deps emulator demo test-demo package \
	test-package lint-deps lint lint-changed format format-check reproducible clean

all: test

native-deps:
	@tools/ensure-packages.sh $(NATIVE_PACKAGES)

test-native: native-deps
	cmake --preset native
	cmake --build --preset native
	ctest --preset native -j2

# The unit tests under clang's sanitizers; the same tree builds the fuzzers.
test-sanitize: native-deps
	cmake --preset clang-sanitize
	cmake --build --preset clang-sanitize
	ctest --preset clang-sanitize -j2

# The inner loop. The tree is configured only when it has none yet or the
# presets changed; after that its build reruns CMake by itself when a
# CMakeLists.txt changes.
quick: native-deps build/native/build.ninja
	cmake --build --preset native
	ctest --preset native -j2

build/native/build.ninja: CMakePresets.json
	cmake --preset native
	touch $@

# Every stage of `make test`, each run by its own make with its output kept in
# build/test-logs/STAGE.log; each prints one line when it passes, or the end
# of its log when it fails, and the summary at the end names every stage that
# failed or did not run. The stages run in two lanes side by side, each lane
# its stages one after another in the order listed, going on past a stage
# that failed (tools/stages.mk). A stage that needs another's tree follows it
# in its lane, and does not run when that one failed: the sanitizers' tree
# serves the tests and then the fuzzers; the MinGW tree and Wine serve the
# Windows tests, the demo and the kit. Lint reads trees of its own.
# Lint, the longest stage, fills the first lane; every other stage the
# second. The sanitizers' tests and the fuzz run (one target at a time) come
# first, beside lint; the native build (both cores) comes last, when lint is
# done. (Lint then the native build in one lane, the clang and MinGW stages
# in the other, took longer cold; see docs/development.md.) The packages
# are made sure of before, once.
TEST_LANE_1 := format-check lint
TEST_LANE_2 := test-sanitize fuzz-short test-windows test-demo test-package test-native
TEST_STAGES := $(TEST_LANE_1) $(TEST_LANE_2)
TEST_LOGS := build/test-logs

test: native-deps windows-deps kit-deps lint-deps
	@rm -rf $(TEST_LOGS) && mkdir -p $(TEST_LOGS)
	+@$(MAKE) --no-print-directory -f tools/stages.mk -j2 -k STAGE_LOGS=$(TEST_LOGS) \
		LANE_1="$(TEST_LANE_1)" LANE_2="$(TEST_LANE_2)" lane-1 lane-2; status=$$?; \
		tools/stage.sh summary $(TEST_LOGS) $(TEST_STAGES) || status=1; exit $$status

# Our C++ files: all of them but what the builds and the kit write.
CXX_SOURCES = $(shell find . \( -path ./build -o -path ./dist -o -path ./.git \) -prune -o \
	\( -name '*.cpp' -o -name '*.h' \) -print | sort)

format: lint-deps
	clang-format -i $(CXX_SOURCES)

# A check a file: those clang-format would change are the failed ones.
format-check: lint-deps
	@echo "clang-format --dry-run --Werror: $(words $(CXX_SOURCES)) files"
	@findings=$$(mktemp); clang-format --dry-run --Werror $(CXX_SOURCES) 2>$$findings; status=$$?; \
		cat $$findings >&2; \
		bad=$$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' $$findings | sort -u | wc -l); \
		rm -f $$findings; \
		if [ $$status -ne 0 ] && [ $$bad -eq 0 ]; then bad=1; fi; \
		echo "checks: $$(($(words $(CXX_SOURCES)) - bad)) passed, $$bad failed (a file each)"; exit $$status

# clang-tidy and cppcheck read the compile databases of two configured (not
# built) trees: the native one with the benchmarks and the fuzzer, and a
# MinGW one for the files that build only for Windows. Both are trees of
# their own (build/lint, build/lint-mingw), so lint shares no tree with a
# build and runs beside them. A file found clean is read again only once it,
# a header of ours or the configuration changes.
LINT_JOBS ?= 2

lint-deps:
	@tools/ensure-packages.sh $(LINT_PACKAGES)

lint: native-deps windows-deps lint-deps
	python3 tools/check-layering.py
	cmake --preset lint >/dev/null
	cmake --preset lint-mingw >/dev/null
	tools/lint.sh build/lint build/lint-mingw $(LINT_JOBS)

# The inner loop's lint: the rooms' includes, and the layout, clang-tidy and
# cppcheck of the C++ files changed (committed or not, or new) since the
# branch left main (LINT_BASE=REF for another starting point; HEAD where there
# is no main), with the files that include a changed header. The two compile
# databases are configured only when they have none yet or a CMake file
# changed (CMake leaves a database as it was when it would not change it,
# hence the touch).
LINT_BASE ?= $(or $(shell git merge-base HEAD main 2>/dev/null),HEAD)
CMAKE_INPUTS = CMakePresets.json $(shell find . \( -path ./build -o -path ./dist -o -path ./.git \) -prune -o \
	\( -name CMakeLists.txt -o -name '*.cmake' \) -print)

lint-changed: native-deps windows-deps lint-deps build/lint/compile_commands.json build/lint-mingw/compile_commands.json
	python3 tools/check-layering.py
	tools/lint-changed.sh $(LINT_BASE) build/lint build/lint-mingw $(LINT_JOBS)

build/lint/compile_commands.json: $(CMAKE_INPUTS)
	cmake --preset lint >/dev/null
	touch $@

build/lint-mingw/compile_commands.json: $(CMAKE_INPUTS)
	cmake --preset lint-mingw >/dev/null
	touch $@

# One fuzz target for the monitor, one for each reader of a user's file, one
# for the script evaluator, and one for the whole of check on an aircraft.
# They are built in the sanitizers' tree (build/clang-sanitize, the `fuzz`
# presets build only them).
# Each reads its seeds (fuzz/corpus for the monitor, fuzz/seeds/NAME for the
# others) and keeps what it finds new in a corpus under build/fuzz, so the
# repository's seeds stay as committed. A crash, a sanitizer report or a
# broken invariant stops it and saves the input in build/fuzz/crashes/.
# `make test` runs each target for a fixed number of inputs from a fixed
# seed; `make fuzz` runs each for FUZZ_SECONDS.
FUZZ_TARGETS := monitor panel_config xml_gauge addon scenario pe_image script check
FUZZ_SECONDS ?= 300
FUZZ_SHORT_RUNS := 5000
FUZZ_BIN := build/clang-sanitize/fuzz
# An input that takes two seconds is a finding when fuzzing: every reader is
# linear. The short run inside `make test` shares the cores with another
# stage, so it allows ten: still far below what a quadratic reader takes.
FUZZ_FLAGS := -print_final_stats=1 -artifact_prefix=build/fuzz/crashes/
FUZZ_TIMEOUT ?= 2
FUZZ_SHORT_TIMEOUT ?= 10
FUZZ_ENV := ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The monitor's inputs are event scripts: short. The readers' are files;
# gauges and panel.cfg files are read at up to 1 MiB, so that long ones are tried.
fuzz_max_len = $(if $(filter monitor,$(1)),512,$(if $(filter xml_gauge panel_config check,$(1)),1048576,65536))
fuzz_seeds = $(if $(filter monitor,$(1)),fuzz/corpus,fuzz/seeds/$(1))
# The whole of check writes each aircraft into a folder and reads it back:
# about 50 inputs a second under the sanitizers, so its short run is shorter.
fuzz_short_runs = $(if $(filter check,$(1)),1000,$(FUZZ_SHORT_RUNS))

fuzz-build: native-deps
	cmake --preset fuzz
	cmake --build --preset fuzz

# One fuzz run: $(1) the target, $(2) its corpus folder, $(3) how long.
fuzz_run = mkdir -p $(2) && echo "fuzz: $(1)" && \
	$(FUZZ_ENV) $(FUZZ_BIN)/$(1)_fuzzer $(3) -max_len=$(call fuzz_max_len,$(1)) $(FUZZ_FLAGS) \
	$(2) $(call fuzz_seeds,$(1)) &&

fuzz-short: fuzz-build
	rm -rf build/fuzz/corpus-short
	mkdir -p build/fuzz/crashes
	$(foreach target,$(FUZZ_TARGETS),$(call fuzz_run,$(target),build/fuzz/corpus-short/$(target),-runs=$(call fuzz_short_runs,$(target)) -seed=1 -timeout=$(FUZZ_SHORT_TIMEOUT))) true

fuzz: fuzz-build
	mkdir -p build/fuzz/crashes
	$(foreach target,$(FUZZ_TARGETS),$(call fuzz_run,$(target),build/fuzz/corpus/$(target),-max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT))) true

# Counters start from zero at each run; the compiler's exception and
# unreachable branches are left out, as no test can take them.
coverage: native-deps
	@tools/ensure-packages.sh $(COVERAGE_PACKAGES)
	cmake --preset coverage
	cmake --build --preset coverage
	find build/coverage -name '*.gcda' -delete
	ctest --preset coverage
	mkdir -p build/coverage/html
	gcovr --root . --filter 'monitor/' --exclude-throw-branches --exclude-unreachable-branches \
		--html-details build/coverage/html/index.html --txt --branches --print-summary build/coverage

# Many short repetitions interleaved at random, so that a noisy neighbour
# weighs on every variant alike; the summary takes the medians.
BENCH_RESULTS := build/bench/results.json
BENCH_FLAGS := --benchmark_repetitions=30 --benchmark_min_time=0.05 \
	--benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
	--benchmark_out=$(BENCH_RESULTS) --benchmark_out_format=json

bench: native-deps
	@tools/ensure-packages.sh python3
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/monitor_bench $(BENCH_FLAGS)
	python3 bench/summarize.py $(BENCH_RESULTS)
	build/bench/bench/readers/reader_bench --size-mib $(READER_BENCH_MIB)
	build/bench/bench/check/check_bench --work build/bench/check-inputs --corpus $(GAUGE_CORPUS)

# check and try on made aircraft and on the corpus's largest one (skipped
# with a word where the corpus is absent); exit 1 when a row breaks its
# ceiling.
GAUGE_CORPUS ?= $(CURDIR)/../shared/gauge-corpus

# The readers' table of hostile inputs, each READER_BENCH_MIB large (up to
# 64, the largest file read), exit 1 when one breaks its rate or memory
# ceiling; the same program cross-built runs under Wine.
READER_BENCH_MIB ?= 16

bench-readers-windows: windows-deps
	cmake --preset mingw
	cmake --build --preset mingw --target reader_bench
	$(WINE_START)
	$(WINE_ENV) $(WINE) build/mingw/bench/readers/reader_bench.exe --size-mib $(READER_BENCH_MIB); \
		status=$$?; $(WINE_STOP); exit $$status

# The Windows DLL is cross-built with MinGW-w64; its test program loads it
# under Wine, in a Wine prefix of its own inside the build folder (made on the
# first start, in some seconds; no display needed). A Wine server is kept for
# the run with the prefix's own processes started beside it, so that each
# test's process starts in a fraction of a second, and ended afterwards. A
# server that already runs for the prefix (another run's) is simply used.
# Wine as this machine has it (found once it is installed, hence `=`).
WINE = $(or $(shell command -v wine64 2>/dev/null),$(shell command -v wine 2>/dev/null),\
	$(error Wine is not installed: make windows-deps installs it))
WINESERVER = $(or $(shell command -v wineserver 2>/dev/null),\
	$(error wineserver is not installed: make windows-deps installs it))
WINE_PREFIX := $(CURDIR)/build/mingw/wineprefix
WINE_ENV := WINEPREFIX=$(WINE_PREFIX) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
WINE_START = mkdir -p $(WINE_PREFIX) && { $(WINE_ENV) $(WINESERVER) -p 30 || true; } && \
	$(WINE_ENV) $(WINE) wineboot >/dev/null 2>&1
WINE_STOP = $(WINE_ENV) $(WINESERVER) -k
WINDOWS_TESTS := build/mingw/module_tests_windows.exe
SOAK_CYCLES ?= 1000

windows-deps:
	@tools/ensure-packages.sh $(WINDOWS_PACKAGES)

dll: windows-deps
	cmake --preset mingw
	cmake --build --preset mingw --target tessel_quorin_module

windows-build: windows-deps
	cmake --preset mingw
	cmake --build --preset mingw

test-windows: windows-build
	$(WINE_START)
	ctest --preset mingw -j2; status=$$?; $(WINE_STOP); exit $$status

# The inner loop for Windows: the MinGW build, as far as it changed, and the
# Windows tests but those labelled slow (the load cycles, the runs on the real
# clock, the hang: see tests/windows and tests/emulator).
quick-windows: windows-build
	$(WINE_START)
	ctest --preset mingw -j2 -LE slow; status=$$?; $(WINE_STOP); exit $$status

soak: windows-build
	$(WINE_START)
	$(WINE_ENV) TQ_LOAD_CYCLES=$(SOAK_CYCLES) $(WINE) $(WINDOWS_TESTS) --gtest_filter='LoadCycles.*'; \
		status=$$?; $(WINE_STOP); exit $$status

# The emulator runs a scenario against the DLL under Wine and prints the
# timeline; the demo's picture goes to build/demo. The kit holds the DLL, the
# emulator, its README (kit/README.md with the sources' README's shared
# sections), the user's pages, the examples and TesselQuorin/, the add-on
# package ready to be copied into the simulator's add-on folder, as its
# README lists them.
KIT_PACKAGES := libxml2-utils zip unzip python3
VERSION := $(shell sed -n 's/^project.tessel_quorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
KIT_NAME := kvr_p3d_tessel_quorin_x64-$(VERSION)
KIT_DIR := dist/$(KIT_NAME)
EMULATOR := build/mingw/tessel-emulator.exe
DLL := build/mingw/kvr_p3d_tessel_quorin_x64.dll
DEMO_OUT := build/demo

kit-deps:
	@tools/ensure-packages.sh $(KIT_PACKAGES)

emulator: windows-deps
	cmake --preset mingw
	cmake --build --preset mingw --target tessel_quorin_module tessel-emulator

demo: emulator
	mkdir -p $(DEMO_OUT)
	$(WINE_START)
	$(WINE_ENV) $(WINE) $(EMULATOR) examples/demo.scenario \
		--csv $(DEMO_OUT)/demo-timeline.csv --svg $(DEMO_OUT)/demo-timeline.svg && \
		echo && $(WINE_ENV) $(WINE) $(EMULATOR) try examples/panel.cfg --dll $(DLL) --svg $(DEMO_OUT)/try-panel.svg; \
		status=$$?; $(WINE_STOP); echo "timeline pictures: $(DEMO_OUT)/demo-timeline.svg, $(DEMO_OUT)/try-panel.svg"; \
		exit $$status

# The demo's pictures must be well-formed XML in valid UTF-8: a check each,
# after the demo's two runs, a check each (make demo fails when one does).
test-demo: kit-deps demo
	@bad=0; for picture in $(DEMO_OUT)/demo-timeline.svg $(DEMO_OUT)/try-panel.svg; do \
		xmllint --noout $$picture || bad=$$((bad + 1)); done; \
		echo "checks: $$((4 - bad)) passed, $$bad failed (the demo's two runs, its two pictures)"; \
		[ $$bad -eq 0 ]

package: emulator kit-deps
	tools/package-kit.sh $(VERSION) build/mingw

# Two fresh clones of the last commit, in two folders, each built and packed
# on its own; the DLL, the emulator and the zip must be the same bytes.
reproducible: windows-deps kit-deps
	tools/reproducible.sh $(VERSION)

# The kit as a panel developer unpacks it: its files as its README lists
# them, then every `$ tessel-emulator ...` line of its pages run in it under
# Wine, with the exit code and the output that the page shows.
test-package: package
	tests/emulator/check_package.sh $(KIT_DIR).zip
	$(WINE_START)
	python3 tests/emulator/run_kit_pages.py $(KIT_DIR).zip env $(WINE_ENV) $(WINE); \
		status=$$?; $(WINE_STOP); exit $$status

clean:
	rm -rf build dist
