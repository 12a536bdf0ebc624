#!/usr/bin/env python3
"""Writes the kit's README from its template, kit/README.md.

Usage: tools/make-kit-readme.py TEMPLATE SOURCES_README VERSION >KIT_README

The text that both pages give (what the module does, placing it in a panel,
check and try) is written once, in the sources' README, between
"<!-- shared: NAME -->" and "<!-- end shared: NAME -->"; the template takes
each section with a line "<!-- include: NAME -->". @VERSION@ becomes the
kit's version. A section included but not marked, or marked but never
included, stops the script: the two pages would then disagree.
"""
import re
import sys

SHARED = re.compile(r"^<!-- shared: ([a-z-]+) -->\n(.*?)^<!-- end shared: \1 -->\n", re.M | re.S)
INCLUDE = re.compile(r"^<!-- include: ([a-z-]+) -->\n", re.M)


def shared_sections(readme):
    return {match.group(1): match.group(2) for match in SHARED.finditer(readme)}


def kit_readme(template, readme, version):
    sections = shared_sections(readme)
    included = INCLUDE.findall(template)
    missing = sorted(set(included) - set(sections))
    unused = sorted(set(sections) - set(included))
    if missing:
        raise ValueError("the template includes sections the README does not mark: " + ", ".join(missing))
    if unused:
        raise ValueError("the README marks sections the template never includes: " + ", ".join(unused))
    text = INCLUDE.sub(lambda match: sections[match.group(1)], template)
    return text.replace("@VERSION@", version)


def main(arguments):
    if len(arguments) != 3:
        sys.exit("usage: make-kit-readme.py TEMPLATE SOURCES_README VERSION")
    template_path, readme_path, version = arguments
    with open(template_path, encoding="utf-8") as template, open(readme_path, encoding="utf-8") as readme:
        try:
            sys.stdout.write(kit_readme(template.read(), readme.read(), version))
        except ValueError as error:
            sys.exit("make-kit-readme: " + str(error))


if __name__ == "__main__":
    main(sys.argv[1:])
