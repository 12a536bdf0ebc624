#!/bin/sh
# Starts a Windows test program under Wine, for ctest and the test discovery
# (the MinGW toolchain's CMAKE_CROSSCOMPILING_EMULATOR).
#
# Usage: tools/wine-launch.sh WINE PROGRAM [ARGUMENT...]
#
# Now and then Wine fails to start a program at all: its process ends within
# a few hundredths of a second with an error status and without one byte of
# output (Wine's own messages are off in the tests). Every test program
# prints on its standard output before its first test, so a run that failed
# without printing there is such a start and not a test's result: it is
# started once more, with Wine's error messages on, and the error output says
# so. A run that printed anything stands as it ran, and so does the second
# start. Standard output and error stay apart, as without this script: the
# test discovery reads the program's list of tests from standard output.
set -u
wine=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The output goes through as it comes; a copy tells whether there was any.
{
    "$wine" "$@"
    echo $? >"$work/status"
} | tee "$work/output"
status=$(cat "$work/status")
if [ "$status" -ne 0 ] && [ ! -s "$work/output" ]; then
    echo "wine-launch: Wine ended $1 with status $status before the program printed anything;" \
        "starting it once more, with Wine's error messages on" >&2
    WINEDEBUG=err+all "$wine" "$@"
    exit $?
fi
exit "$status"
