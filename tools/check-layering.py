#!/usr/bin/env python3
"""Checks that the emulator's rooms include one another only as allowed.

Reads the #include lines of every C++ file under emulator/ and fails on an
include of a room that the file's own room may not use, or on <windows.h>
(or any Windows header) outside emulator/win32/. The table below is the one
the layout section of docs/development.md shows; change both together.

    tools/check-layering.py            check the tree
    tools/check-layering.py --self-test  check the rule on its own table of cases
"""
import os
import re
import sys

PORTABLE = ["text", "files", "host", "script", "panel", "lint", "pe", "run", "report", "check", "commands"]

# Room -> the other rooms it may include. The module's monitor/ and host/
# headers are open to every room.
ALLOWED = {
    "text": set(),
    "files": {"text"},
    "host": {"text"},
    "script": {"text", "host"},
    "panel": {"text", "files", "script"},
    "pe": {"text"},
    "run": {"text", "files", "host", "script", "panel"},
    "report": {"text", "run"},
    "lint": {"text", "files", "script", "panel"},
    "check": {"text", "files", "script", "panel", "lint", "pe"},
    "commands": set(PORTABLE) - {"commands"},
    "win32": set(PORTABLE),
}

WINDOWS_HEADERS = {"windows.h", "winbase.h", "winuser.h", "winnt.h", "psapi.h", "mmsystem.h",
                   "timeapi.h", "shellapi.h", "tlhelp32.h", "dbghelp.h", "winternl.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problem(room, include, quoted):
    """What is wrong with `include` in a file of `room`, or None."""
    if not quoted:
        if room != "win32" and include.lower() in WINDOWS_HEADERS:
            return "a portable room includes <%s>" % include
        return None
    parts = include.split("/")
    if parts[0] in ("monitor", "host") or parts[0] != "emulator":
        return None
    if len(parts) < 3:
        return "includes %s, which is in no room" % include
    target = parts[1]
    if target not in ALLOWED:
        return "includes %s, in no known room" % include
    if target != room and target not in ALLOWED[room]:
        return "the %s room may not include %s (the %s room)" % (room, include, target)
    return None


def check_tree(root):
    faults = []
    base = os.path.join(root, "emulator")
    for folder, _, files in sorted(os.walk(base)):
        relative = os.path.relpath(folder, base)
        room = relative.split(os.sep)[0]
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            shown = os.path.relpath(path, root)
            if room == "." or room not in ALLOWED:
                faults.append("%s: a file outside the rooms" % shown)
                continue
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    fault = problem(room, match.group(2), match.group(1) == '"')
                    if fault:
                        faults.append("%s:%d: %s" % (shown, number, fault))
    return faults


# (room, include, quoted, allowed?)
SELF_TEST_CASES = [
    ("text", "emulator/text/text_format.h", True, True),
    ("text", "emulator/files/file_text.h", True, False),
    ("files", "emulator/text/text_encoding.h", True, True),
    ("panel", "emulator/run/scenario.h", True, False),
    ("check", "emulator/pe/pe_image.h", True, True),
    ("check", "emulator/report/timeline_text.h", True, False),
    ("run", "emulator/report/timeline_text.h", True, False),
    ("report", "emulator/run/timeline.h", True, True),
    ("commands", "emulator/check/panel_check.h", True, True),
    ("commands", "emulator/win32/crash_guard.h", True, False),
    ("win32", "emulator/commands/options.h", True, True),
    ("run", "monitor/state.h", True, True),
    ("pe", "host/gauge_header.h", True, True),
    ("run", "windows.h", False, False),
    ("run", "Windows.h", False, False),
    ("win32", "windows.h", False, True),
    ("text", "string", False, True),
    ("text", "emulator/loose.h", True, False),
]


def self_test():
    failures = 0
    for room, include, quoted, allowed in SELF_TEST_CASES:
        got = problem(room, include, quoted) is None
        if got != allowed:
            failures += 1
            print("self-test: %s including %s: %s, expected %s" %
                  (room, include, "allowed" if got else "refused", "allowed" if allowed else "refused"))
    print("layering self-test: %d passed, %d failed" % (len(SELF_TEST_CASES) - failures, failures))
    return failures == 0


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if "--self-test" in sys.argv[1:]:
        return 0 if self_test() else 1
    if not self_test():
        return 1
    faults = check_tree(root)
    for fault in faults:
        print(fault)
    if faults:
        print("layering: %d includes break the rooms' rule" % len(faults))
        return 1
    print("layering: the emulator's rooms include one another as allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
