#!/bin/sh
# Runs one stage of `make test` with its output in a log of its own, or sums
# the stages up once they have run.
#
# Usage: tools/stage.sh run LOGS STAGE MAKE     runs `MAKE STAGE`, output in LOGS/STAGE.log
#        tools/stage.sh summary LOGS STAGE...   a line a stage: passed, FAILED or not run
#
# A stage that passes prints one line; one that fails prints the end of its
# log and where the whole log is. The summary fails when any stage failed or
# did not run.
set -u

mode=$1
logs=$2
shift 2

case $mode in
run)
    stage=$1
    make=$2
    log=$logs/$stage.log
    mkdir -p "$logs"
    start=$(date +%s)
    echo "[$stage] started"
    # One job at a time inside the stage, which stops at its first error
    # (-S undoes the -k of the make that runs the stages).
    "$make" --no-print-directory -j1 -S "$stage" >"$log" 2>&1
    status=$?
    seconds=$(($(date +%s) - start))
    if [ "$status" -eq 0 ]; then
        echo "$seconds" >"$logs/$stage.passed"
        echo "[$stage] passed in $seconds s"
        exit 0
    fi
    echo "$seconds" >"$logs/$stage.failed"
    tail -n 40 "$log" | sed "s/^/[$stage] /"
    echo "[$stage] FAILED after $seconds s (exit $status); its whole log: $log"
    exit 1
    ;;
summary)
    bad=""
    echo "make test:"
    for stage in "$@"; do
        if [ -f "$logs/$stage.passed" ]; then
            echo "  $stage: passed in $(cat "$logs/$stage.passed") s"
        elif [ -f "$logs/$stage.failed" ]; then
            echo "  $stage: FAILED after $(cat "$logs/$stage.failed") s, log: $logs/$stage.log"
            bad="$bad $stage"
        else
            echo "  $stage: not run (a stage it follows failed)"
            bad="$bad $stage"
        fi
    done
    if [ -n "$bad" ]; then
        echo "make test: FAILED:$bad" >&2
        exit 1
    fi
    echo "make test: every stage passed"
    ;;
*)
    echo "usage: tools/stage.sh run LOGS STAGE MAKE | summary LOGS STAGE..." >&2
    exit 2
    ;;
esac
