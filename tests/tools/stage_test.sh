#!/bin/sh
# tools/stage.sh on logs in the shape each stage of `make test` leaves: the
# counts read from ctest, libFuzzer and "checks:" lines; a failure counted
# for a stage that failed, passed without running anything or did not run;
# the summary's last line, the plain sum, and its exit status.
#
# Usage: tests/tools/stage_test.sh PATH/TO/stage.sh
set -u
stage=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAILED $*"
    failures=$((failures + 1))
}

# count NAME LOG_TEXT STATUS EXPECTED
count() {
    printf '%b' "$2" >"$work/log"
    got=$(sh "$stage" count "$work/log" "$3")
    if [ "$got" = "$4" ]; then echo "ok $1"; else fail "$1: \"$got\", expected \"$4\""; fi
}

count "ctest, all passed" "ctest --preset native\n100% tests passed, 0 tests failed out of 812\n" 0 \
    "812 0 tests"
count "ctest, a test skipped" \
    "100% tests passed, 0 tests failed out of 5\nThe following tests did not run:\n\t  4 - A.B (Skipped)\n" 0 \
    "4 0 tests"
count "ctest, some failed" "90% tests passed, 3 tests failed out of 30\n" 8 "27 3 tests"
count "fuzz targets that finished" \
    "fuzz: monitor\nDone 5000 runs in 2 second(s)\nfuzz: addon\nDone 5000 runs in 1 second(s)\n" 0 \
    "10000 0 fuzz runs"
count "a fuzz target that stopped on a finding" \
    "fuzz: monitor\nDone 5000 runs in 2 second(s)\nfuzz: addon\n==1== ERROR: deadly signal\n" 2 \
    "5000 1 fuzz runs"
count "checks" "checks: 250 passed, 0 failed (a file each)\nchecks: 2 passed, 1 failed\n" 1 \
    "252 1 checks"
count "a stage that failed before counting anything" "ninja: build stopped\n" 2 "0 1 nothing counted"
count "a stage that passed without running anything" "No tests were found!!!\n" 0 "0 1 nothing counted"
count "a stage that failed with nothing failed counted" \
    "100% tests passed, 0 tests failed out of 4\n" 2 "4 1 tests"

# run: a stand-in make prints what a stage would and exits with STATUS.
run() {
    cat >"$work/make" <<FAKE
#!/bin/sh
printf '%b' "$2"
exit $3
FAKE
    chmod +x "$work/make"
    sh "$stage" run "$work/logs" "$1" "$work/make" >"$work/out" 2>&1
}

run test-native "100% tests passed, 0 tests failed out of 12\n" 0
status=$?
if [ "$status" -ne 0 ] || ! grep -q "^\[test-native\] passed in [0-9]* s: 12 passed, 0 failed (tests)$" \
    "$work/out"; then
    fail "a passing stage's line: status $status, $(cat "$work/out")"
fi
run lint "checks: 10 passed, 2 failed\n" 0
status=$?
if [ "$status" -eq 0 ] || ! grep -q "^\[lint\] FAILED after .*: 10 passed, 2 failed (checks)" "$work/out"; then
    fail "a stage whose counts hold failures fails even when its make passed: status $status"
fi
run fuzz-short "fuzz: monitor\nDone 7 runs in 1 second(s)\n" 0
run test-demo "checks: 4 passed, 0 failed\n" 0

summary() {
    sh "$stage" summary "$work/logs" "$@" >"$work/out" 2>&1
}
summary test-native fuzz-short test-demo
status=$?
last=$(tail -n 1 "$work/out")
if [ "$status" -ne 0 ] || [ "$last" != "tests: 23 passed, 0 failed" ]; then
    fail "the summary of passing stages: status $status, last line \"$last\""
fi
summary test-native lint test-package
status=$?
last=$(tail -n 1 "$work/out")
# lint's 2 failures, and 1 for test-package, which did not run.
if [ "$status" -eq 0 ] || [ "$last" != "tests: 22 passed, 3 failed" ]; then
    fail "the summary with a failed stage and one not run: status $status, last line \"$last\""
fi
if ! grep -q "test-package: not run" "$work/out"; then
    fail "the stage that did not run is not named: $(cat "$work/out")"
fi

[ "$failures" -eq 0 ]
