#!/usr/bin/env python3
"""The kit's page runner (tests/emulator/run_kit_pages.py) and the kit's
README writer (tools/make-kit-readme.py), tried on small made-up kits and
pages: a stand-in for the emulator (a shell script started by `sh`) answers
each command line with a fixed output and exit code.

Usage: kit_pages_test.py SOURCE_ROOT
"""
import contextlib
import importlib.util
import io
import os
import sys
import tempfile
import unittest
import zipfile

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, os.path.join(ROOT, path))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


runner = load("run_kit_pages", "tests/emulator/run_kit_pages.py")
readme_writer = load("make_kit_readme", "tools/make-kit-readme.py")

# The stand-in: "check good" prints two lines and exits 0; "check bad" prints
# one line on standard error and exits 1; any other line is refused (exit 2).
STAND_IN = """case "$*" in
"check good") echo "line one"; echo "line two"; exit 0 ;;
"check bad") echo "it failed" >&2; exit 1 ;;
*) echo "unknown: $*"; exit 2 ;;
esac
"""


def run_pages(pages):
    """Runs the runner on a kit of these pages; its exit code and its messages."""
    with tempfile.TemporaryDirectory() as work:
        kit_zip = os.path.join(work, "kit.zip")
        with zipfile.ZipFile(kit_zip, "w") as archive:
            archive.writestr("kit/tessel-emulator.exe", STAND_IN)
            for name, text in pages.items():
                archive.writestr("kit/" + name, text)
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = runner.main([kit_zip, "sh"])
        return code, out.getvalue() + err.getvalue()


class PageRunner(unittest.TestCase):
    def test_commands_as_the_pages_show_them_pass(self):
        code, said = run_pages({
            "README.md": "```\n$ tessel-emulator check good\nline one\nline two\n```\n",
            "docs/a.md": "<!-- exit 1 -->\n```\n$ tessel-emulator check \\\n    bad\nit failed\n```\n"
                         "```\n$ tessel-emulator check good\n```\n",
        })
        self.assertEqual(code, 0, said)
        self.assertIn("3 commands run from 2 pages, 3 as the pages show them", said)

    def test_each_difference_from_the_page_fails(self):
        cases = {
            "another output line": "```\n$ tessel-emulator check good\nline one\nline 2\n```\n",
            "an output line missing": "```\n$ tessel-emulator check good\nline one\n```\n",
            "another exit code": "```\n$ tessel-emulator check bad\nit failed\n```\n",
            "an exit code the page gives wrongly": "<!-- exit 1 -->\n```\n$ tessel-emulator check good\n```\n",
            "an option the command refuses": "```\n$ tessel-emulator check good --fast\n```\n",
        }
        for name, page in cases.items():
            with self.subTest(name):
                code, said = run_pages({"README.md": page})
                self.assertEqual(code, 1, said)
                self.assertRegex(said, r"FAIL: README\.md:[23]: \$ tessel-emulator check")

    def test_a_kit_without_commands_fails(self):
        code, said = run_pages({"README.md": "no commands\n    $ tessel-emulator check good\n"})
        self.assertEqual(code, 1, said)
        self.assertIn("no page of the kit shows a command", said)

    def test_a_block_not_run_is_named(self):
        code, said = run_pages({
            "README.md": "```\n$ tessel-emulator check good\n```\n"
                         "<!-- not run: a changed file -->\n```\n$ tessel-emulator check other\nx\n```\n"
                         "```\n$ tessel-emulator check good\n```\n",
        })
        self.assertEqual(code, 0, said)
        self.assertIn("2 commands run from 1 pages", said)
        self.assertIn("not run: README.md:6 (a changed file)", said)


class KitReadme(unittest.TestCase):
    README = ("# Sources\n<!-- shared: intro -->\nwhat it does\n<!-- end shared: intro -->\n"
              "make demo\n<!-- shared: use -->\nhow to use\n<!-- end shared: use -->\n")

    def test_each_include_takes_the_marked_section(self):
        template = "# Kit @VERSION@\n<!-- include: intro -->\nthe kit\n<!-- include: use -->\n"
        self.assertEqual(readme_writer.kit_readme(template, self.README, "1.2.3"),
                         "# Kit 1.2.3\nwhat it does\nthe kit\nhow to use\n")

    def test_a_section_included_but_not_marked_or_marked_but_not_included_stops_it(self):
        for template in ["<!-- include: intro -->\n<!-- include: use -->\n<!-- include: gone -->\n",
                         "<!-- include: intro -->\n"]:
            with self.subTest(template):
                with self.assertRaises(ValueError):
                    readme_writer.kit_readme(template, self.README, "1")


if __name__ == "__main__":
    unittest.main()
