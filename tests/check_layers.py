#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when an include runs against the program's layers.

    app/                                    the window (TForm1 and its handlers)
    counting/  speech/  scheme/  writing/   the subsystems, which never include each other
    pane/      scansion/          the layers everything builds on

An include may run only down this drawing. The window's header app/Unit1.h is
included only by app/ itself, and the scansion engine includes nothing of Qt
but QtCore, so that it stays shared by the window and ladomer-scan. The one
include across the bottom layer is pane/'s of the engine's line-break rule
(scansion/TextLines.h), so that the window and the scanner agree on what a
line is.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[1])

# What each folder may include of the program's own folders.
ALLOWED = {
    "app": {"app", "counting", "speech", "scheme", "writing", "pane", "scansion"},
    "counting": {"counting", "pane"},
    "speech": {"speech", "pane"},
    "scheme": {"scheme", "pane", "scansion"},
    "writing": {"writing", "pane", "scansion"},
    "pane": {"pane"},
    "scansion": {"scansion"},
}

# Single headers a folder may include from a folder it may not include otherwise.
ALLOWED_HEADERS = {
    "pane": {"scansion/TextLines.h"},
}

# Qt's headers of the modules above QtCore, by class prefix or module path.
GUI_HEADER = re.compile(
    r"^(Qt(Gui|Widgets|Network|Test)/|Q(Widget|Application|GuiApplication|Painter|Pixmap|Image|Color|Font|"
    r"TextDocument|TextCursor|TextBlock|TextLayout|TextCharFormat|TextFormat|Frame|Menu|Action|"
    r"Clipboard|KeyEvent|MouseEvent|Palette|Screen|Window|ScrollBar|PlainTextEdit|TextEdit|"
    r"Label|PushButton|MessageBox|Accessible\w*|AbstractSlider|Icon|Cursor|Brush|Pen)\b)"
)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def check() -> list:
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp"}:
                continue
            rel = path.relative_to(ROOT)
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, header = match.groups()
                close = ">" if quote == "<" else '"'
                where = f"{rel}:{number}: #include {quote}{header}{close}"
                if quote == '"':
                    top = header.split("/", 1)[0]
                    if top in ALLOWED and top not in allowed and header not in ALLOWED_HEADERS.get(folder, ()):
                        faults.append(f"{where}: {folder}/ may not include {top}/")
                    if header == "app/Unit1.h" and folder != "app":
                        faults.append(f"{where}: only the window's own files include its header")
                elif folder == "scansion" and GUI_HEADER.match(header):
                    faults.append(f"{where}: the scansion engine builds on QtCore alone")
    return faults


def main() -> int:
    faults = check()
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
