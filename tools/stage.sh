#!/bin/sh
# Runs one stage of `make test` with its output in a log of its own, counts
# what the stage ran, or sums the stages up once they have run.
#
# Usage: tools/stage.sh run LOGS STAGE MAKE     runs `MAKE STAGE`, output in LOGS/STAGE.log
#        tools/stage.sh summary LOGS STAGE...   a line a stage, then the sum of the counts
#        tools/stage.sh count LOG STATUS        the counts of one log: PASSED FAILED WHAT
#
# A stage that passes prints one line with what it ran; one that fails
# prints the end of its log and where the whole log is. What a stage ran is
# read from its log: ctest's "N% tests passed, F tests failed out of T"
# (less the tests it lists as skipped), libFuzzer's "Done N runs" (a target
# started by a "fuzz: NAME" line that never says it is done failed), and
# "checks: N passed, M failed" lines, which the stages without a counting
# tool of their own print. A stage that failed without a failure counted
# counts one, and so does a stage that passed but counted nothing (a test
# program that found no tests) or did not run: the sum's failures are never
# 0 unless every stage passed with something run. The summary's last line is
# the sum alone, "tests: N passed, M failed", and it fails when M is not 0.
set -u

mode=$1
shift

# PASSED FAILED WHAT for the log $1 of a stage that ended with status $2.
count_log() {
    awk -v status="$2" '
        / tests? failed out of [0-9]+$/ && $2 ~ /^tests?$/ && $3 == "passed," {
            tests_failed += $4; tests_passed += $NF - $4; kinds["tests"] = 1
        }
        # ctest counts a test skipped or disabled as passed: it ran nothing.
        /^[ \t]+[0-9]+ - .* \((Skipped|Disabled)\)$/ { tests_passed -= 1 }
        /^fuzz: / { fuzz_started += 1 }
        /^Done [0-9]+ runs in / { fuzz_runs += $2; fuzz_done += 1; kinds["fuzz runs"] = 1 }
        /^checks: [0-9]+ passed, [0-9]+ failed/ {
            checks_passed += $2; checks_failed += $4; kinds["checks"] = 1
        }
        END {
            passed = tests_passed + fuzz_runs + checks_passed
            failed = tests_failed + checks_failed + (fuzz_started - fuzz_done)
            if (fuzz_started > fuzz_done) kinds["fuzz runs"] = 1
            what = ""
            split("tests,fuzz runs,checks", order, ",")
            for (i = 1; i <= 3; ++i) {
                if (order[i] in kinds) what = what (what == "" ? "" : " and ") order[i]
            }
            if (what == "") what = "nothing counted"
            if (failed == 0 && (status != 0 || passed == 0)) failed = 1
            printf "%d %d %s\n", passed, failed, what
        }' "$1"
}

case $mode in
run)
    logs=$1
    stage=$2
    make=$3
    log=$logs/$stage.log
    mkdir -p "$logs"
    start=$(date +%s)
    echo "[$stage] started"
    # One job at a time inside the stage, which stops at its first error
    # (-S undoes the -k of the make that runs the stages).
    "$make" --no-print-directory -j1 -S "$stage" >"$log" 2>&1
    status=$?
    seconds=$(($(date +%s) - start))
    count_log "$log" "$status" >"$logs/$stage.counts"
    read -r passed failed what <"$logs/$stage.counts"
    ran="$passed passed, $failed failed ($what)"
    if [ "$status" -eq 0 ] && [ "$failed" -eq 0 ]; then
        echo "$seconds" >"$logs/$stage.passed"
        echo "[$stage] passed in $seconds s: $ran"
        exit 0
    fi
    echo "$seconds" >"$logs/$stage.failed"
    tail -n 40 "$log" | sed "s/^/[$stage] /"
    echo "[$stage] FAILED after $seconds s (exit $status): $ran; its whole log: $log"
    exit 1
    ;;
count)
    count_log "$1" "$2"
    ;;
summary)
    logs=$1
    shift
    bad=""
    total_passed=0
    total_failed=0
    echo "make test:"
    for stage in "$@"; do
        passed=0
        failed=1
        ran=""
        if [ -f "$logs/$stage.counts" ]; then
            read -r passed failed what <"$logs/$stage.counts"
            ran="$passed passed, $failed failed ($what)"
        fi
        total_passed=$((total_passed + passed))
        total_failed=$((total_failed + failed))
        if [ -f "$logs/$stage.passed" ]; then
            echo "  $stage: passed in $(cat "$logs/$stage.passed") s: $ran"
        elif [ -f "$logs/$stage.failed" ]; then
            echo "  $stage: FAILED after $(cat "$logs/$stage.failed") s: $ran; log: $logs/$stage.log"
            bad="$bad $stage"
        else
            echo "  $stage: not run (a stage it follows failed), counted as 1 failed"
            bad="$bad $stage"
        fi
    done
    if [ -n "$bad" ]; then
        echo "make test: FAILED:$bad"
    else
        echo "make test: every stage passed"
    fi
    echo "tests: $total_passed passed, $total_failed failed"
    [ -z "$bad" ] && [ "$total_failed" -eq 0 ]
    ;;
*)
    echo "usage: tools/stage.sh run LOGS STAGE MAKE | summary LOGS STAGE... | count LOG STATUS" >&2
    exit 2
    ;;
esac
