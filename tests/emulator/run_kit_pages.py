#!/usr/bin/env python3
"""Runs every command line that the kit's pages show, in the unpacked kit.

Usage: run_kit_pages.py KIT_ZIP LAUNCHER...
       (LAUNCHER: how to start a Windows program here, e.g. `env WINEPREFIX=... wine`)

In each page of the kit (every .md file in it), each line of a fenced code
block that starts with "$ tessel-emulator " is a command, run from the kit's
folder as the page prints it (a line ending with a backslash goes on on the
next). The lines after it, up to the next command or the end of the block,
are its output as the page shows it: when there are any, the command's
standard output followed by its standard error must be those lines. Its exit
code must be 0, or N where the line before the block is "<!-- exit N -->".
A block after "<!-- not run: REASON -->" is not run (a command on a file
changed as the page says); the summary names each. Exits 1 when a command
gives another exit code or output, or a page shows no command at all.
"""
import difflib
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile
import zipfile

PROMPT = "$ tessel-emulator "
# Far beyond any command's run: a command that takes longer hangs.
TIMEOUT_SECONDS = 120
MARK = re.compile(r"^<!-- (exit (\d+)|not run: (.*)) -->$")


class Command:
    def __init__(self, page, line, text, exit_code):
        self.page = page
        self.line = line
        self.text = text
        self.exit_code = exit_code
        self.output = []


def commands_of(page, lines):
    """The commands of a page, and the reasons of its blocks not run."""
    commands, not_run = [], []
    mark = None
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.startswith("```"):
            match = MARK.match(line.strip())
            mark = match if match else (mark if not line.strip() else None)
            i += 1
            continue
        exit_code = int(mark.group(2)) if mark and mark.group(2) else 0
        skip = mark.group(3) if mark and mark.group(3) else None
        mark = None
        i += 1
        current = None
        while i < len(lines) and not lines[i].startswith("```"):
            text = lines[i]
            if text.startswith(PROMPT):
                start = i + 1
                while text.endswith("\\") and i + 1 < len(lines):
                    i += 1
                    text = text[:-1] + lines[i]
                if skip is not None:
                    not_run.append("%s:%d (%s)" % (page, start, skip))
                    current = None
                else:
                    current = Command(page, start, text[len(PROMPT):], exit_code)
                    commands.append(current)
            elif current is not None:
                current.output.append(text)
            i += 1
        i += 1
    return commands, not_run


def run(command, kit, launcher):
    arguments = shlex.split(command.text, comments=True)
    try:
        result = subprocess.run(launcher + [os.path.join(kit, "tessel-emulator.exe")] + arguments,
                                cwd=kit, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return None, "(no end within %d s)\n" % TIMEOUT_SECONDS
    text = (result.stdout + result.stderr).decode("utf-8", "replace").replace("\r\n", "\n")
    return result.returncode, text


def check(command, kit, launcher):
    """What is wrong with the command's run, as lines; none when it ran as shown."""
    code, text = run(command, kit, launcher)
    where = "%s:%d: $ tessel-emulator %s" % (command.page, command.line, command.text)
    problems = []
    if code is None:
        problems.append("%s\n  did not end within %d s" % (where, TIMEOUT_SECONDS))
    elif code != command.exit_code:
        problems.append("%s\n  exit code %d, the page says %d" % (where, code, command.exit_code))
    if command.output:
        shown = [line + "\n" for line in command.output]
        got = text.splitlines(keepends=True)
        if shown != got:
            diff = "".join(difflib.unified_diff(shown, got, "as the page shows it", "as it runs"))
            problems.append("%s\n  its output differs from the page:\n%s" % (where, diff))
    return problems


def main(arguments):
    if len(arguments) < 2:
        sys.exit("usage: run_kit_pages.py KIT_ZIP LAUNCHER...")
    zip_path, launcher = arguments[0], arguments[1:]
    with tempfile.TemporaryDirectory() as work:
        with zipfile.ZipFile(zip_path) as archive:
            archive.extractall(work)
        (kit,) = [os.path.join(work, name) for name in os.listdir(work)]
        pages = sorted(os.path.relpath(path, kit)
                       for path in glob.glob(os.path.join(kit, "**", "*.md"), recursive=True))
        commands, not_run, problems, failed = [], [], [], 0
        for page in pages:
            with open(os.path.join(kit, page), encoding="utf-8") as text:
                found, skipped = commands_of(page, text.read().split("\n"))
            commands += found
            not_run += skipped
        if not commands:
            problems.append("no page of the kit shows a command")
        for command in commands:
            found = check(command, kit, launcher)
            failed += 1 if found else 0
            problems += found
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    pages_shown = len({command.page for command in commands})
    print("kit pages: %d commands run from %d pages, %d as the pages show them%s" %
          (len(commands), pages_shown, len(commands) - failed,
           "; not run: " + ", ".join(not_run) if not_run else ""))
    # A command each, as make test counts its stages' checks.
    print("checks: %d passed, %d failed" % (len(commands) - failed, failed if commands else 1))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
