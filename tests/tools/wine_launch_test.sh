#!/bin/sh
# tools/wine-launch.sh with stand-ins for Wine: a run that printed anything
# stands as it ran; a run that failed without output is started once more,
# and only once, with Wine's error messages on.
#
# Usage: tests/tools/wine_launch_test.sh PATH/TO/wine-launch.sh
set -u
launch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A stand-in Wine: FAKE_PLAN lists, one a start, what each start does
# ("silent:STATUS" or "print:STATUS", which prints a line on each output);
# each start logs its WINEDEBUG.
cat >"$work/wine" <<'FAKE'
#!/bin/sh
starts=$(($(cat "$FAKE_DIR/starts" 2>/dev/null || echo 0) + 1))
echo "$starts" >"$FAKE_DIR/starts"
echo "${WINEDEBUG:-unset}" >>"$FAKE_DIR/debug"
step=$(echo "$FAKE_PLAN" | cut -d ' ' -f "$starts")
case $step in
    silent:*) exit "${step#silent:}" ;;
    print:*)
        echo "Running main() for $*"
        echo "a line on standard error" >&2
        exit "${step#print:}"
        ;;
esac
exit 99
FAKE
chmod +x "$work/wine"

# case NAME PLAN EXPECTED_STATUS EXPECTED_STARTS EXPECTED_DEBUG_OF_LAST_START
check() {
    rm -f "$work/starts" "$work/debug"
    FAKE_DIR=$work FAKE_PLAN=$2 WINEDEBUG=-all "$launch" "$work/wine" program.exe --flag \
        >"$work/out" 2>"$work/err"
    status=$?
    starts=$(cat "$work/starts")
    debug=$(tail -n 1 "$work/debug")
    if [ "$status" -ne "$3" ] || [ "$starts" -ne "$4" ] || [ "$debug" != "$5" ]; then
        echo "FAILED $1: status $status (expected $3), starts $starts (expected $4)," \
            "last WINEDEBUG $debug (expected $5)"
        failures=$((failures + 1))
    else
        echo "ok $1"
    fi
}

check "a passing run stands" "print:0" 0 1 -all
check "a failing run that printed stands" "print:1" 1 1 -all
check "a silent success stands" "silent:0" 0 1 -all
check "a silent failure is started once more" "silent:1 print:0" 0 2 err+all
check "the second start's failure stands" "silent:1 print:3" 3 2 err+all
check "a second silent failure is not started a third time" "silent:5 silent:6" 6 2 err+all

# The program's output and arguments go through, each output to its own
# (the test discovery reads standard output alone); the second start is said.
check "output" "silent:1 print:0" 0 2 err+all
if ! grep -q "Running main() for program.exe --flag" "$work/out" || grep -q "standard error" "$work/out"; then
    echo "FAILED: the program's standard output did not go through alone: $(cat "$work/out")"
    failures=$((failures + 1))
fi
if ! grep -q "a line on standard error" "$work/err"; then
    echo "FAILED: the program's standard error did not go through: $(cat "$work/err")"
    failures=$((failures + 1))
fi
if ! grep -q "starting it once more" "$work/err"; then
    echo "FAILED: the second start was not said: $(cat "$work/err")"
    failures=$((failures + 1))
fi
check "a first run's output" "print:0" 0 1 -all
if grep -q "standard error" "$work/out" || ! grep -q "a line on standard error" "$work/err"; then
    echo "FAILED: a first run's standard error was not kept apart"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
