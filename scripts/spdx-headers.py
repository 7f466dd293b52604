#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
"""Gives every source file of the tree that git knows the two SPDX lines that
state its licence and its copyright, in the comment syntax of its kind, where
the format has comments: C++, CMake, shell, Python, make, Debian's control
files, the menu entry, XML and SVG, manual pages, suppression lists. A file that has an SPDX licence line
already is left as it is, so running it again changes nothing.

    scripts/spdx-headers.py           # adds the lines where they are missing
    scripts/spdx-headers.py --check   # lists the files without them, exit 1 if any
"""

import argparse
import os
import re
import subprocess
import sys

LICENCE = "GPL-3.0-or-later"
# The AppStream description is free for software centres to copy (its metadata_license).
LICENCE_OF = {"packaging/io.github.ladomer.ladomer.metainfo.xml": "CC0-1.0"}
COPYRIGHT = "2026 Мастерская «Ладомер»"

HASH = ("# ", "")
SLASHES = ("// ", "")
XML = ("<!-- ", " -->")
ROFF = ('.\\" ', "")

BY_SUFFIX = {
    ".cpp": SLASHES, ".h": SLASHES, ".hpp": SLASHES, ".c": SLASHES,
    ".cmake": HASH, ".sh": HASH, ".py": HASH, ".supp": HASH, ".desktop": HASH,
    ".xml": XML, ".svg": XML, ".qrc": XML,
    ".1": ROFF,
}
BY_NAME = {"CMakeLists.txt": HASH, "rules": HASH}
# Debian's control files take comment lines too.
BY_PATH = {"debian/control": HASH, "debian/tests/control": HASH}
# Files without a suffix that are programs of the tree (found by their first line).
SHEBANG = re.compile(r"^#!")


def comment_style(path, first_line):
    if path in BY_PATH:
        return BY_PATH[path]
    name = os.path.basename(path)
    if name in BY_NAME:
        return BY_NAME[name]
    suffix = os.path.splitext(name)[1]
    if suffix in BY_SUFFIX:
        return BY_SUFFIX[suffix]
    if not suffix and SHEBANG.match(first_line):
        return HASH
    return None


def header(path, style):
    opening, closing = style
    licence = LICENCE_OF.get(path, LICENCE)
    return [f"{opening}SPDX-FileCopyrightText: {COPYRIGHT}{closing}\n",
            f"{opening}SPDX-License-Identifier: {licence}{closing}\n"]


def with_header(path, lines, style):
    """The file's lines with the header after whatever must stay first: a
    shebang line or an XML declaration."""
    at = 0
    if lines and (lines[0].startswith("#!") or lines[0].startswith("<?xml")):
        at = 1
    return lines[:at] + header(path, style) + lines[at:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

    files = subprocess.run(["git", "ls-files", "-z"], check=True, capture_output=True,
                           text=True).stdout.split("\0")
    missing = []
    for path in filter(None, files):
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        try:
            with open(path, encoding="utf-8", newline="") as source:
                lines = source.readlines()
        except UnicodeDecodeError:
            continue
        style = comment_style(path, lines[0] if lines else "")
        if style is None or any("SPDX-License-Identifier" in line for line in lines[:10]):
            continue
        missing.append(path)
        if not args.check:
            mode = os.stat(path).st_mode
            with open(path, "w", encoding="utf-8", newline="") as target:
                target.writelines(with_header(path, lines, style))
            os.chmod(path, mode)
    for path in missing:
        print(f"{'no SPDX lines: ' if args.check else 'SPDX lines added: '}{path}")
    return 1 if args.check and missing else 0


if __name__ == "__main__":
    sys.exit(main())
