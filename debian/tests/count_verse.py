#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed ladomer counts a verse: started as the applications menu starts
it, found on the accessibility bus, given a verse in its text pane and the
command «Подсчитать слоги», it shows each line's syllables beside the line.
Without the speech packages it first says «установите Speech API» in a box,
which is closed with its button."""

import os
import subprocess
import sys
import tempfile

# The helpers of the project's own end-to-end tests, from the source tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import desktop  # noqa: E402
from desktop import StepFailed  # noqa: E402
from gi.repository import Atspi  # noqa: E402

TITLE = "ЛадомеР"
VERSE = "Мой дядя самых честных правил,\nКогда не в шутку занемог,\n\nОн уважать себя заставил"
COUNTS = ["9", "8", "", "9"]


def window_after_box(app):
    """The main window, once it shows; a box «ошибка» on the way is closed."""
    def probe():
        for node in desktop.walk(app):
            if not desktop.is_showing(node):
                continue
            if node.get_role() == Atspi.Role.FRAME and node.get_name() == TITLE:
                return node
            if node.get_name() == "ошибка" and node.get_role() != Atspi.Role.FRAME:
                # Its one button, whatever language Qt gives it.
                button = next(n for n in desktop.walk(node) if n.get_role() == Atspi.Role.PUSH_BUTTON)
                print(f"box \"ошибка\" shown, closed with its button \"{button.get_name()}\"", flush=True)
                button.do_action(0)
                return None
        return None
    return desktop.wait_until(f"window \"{TITLE}\"", probe, 30.0)


def main():
    # The installed program, or another one for a trial run of this check.
    program = os.environ.get("LADOMER_PROGRAM", "/usr/bin/ladomer")
    if not os.access(program, os.X_OK):
        raise StepFailed(f"{program} is not installed")
    desktop.announce_screen_reader()
    with tempfile.TemporaryDirectory() as home:
        # A speech service the program started would outlive the check; an
        # address where none listens keeps it from starting one.
        environment = dict(os.environ, HOME=home,
                           SPEECHD_ADDRESS=f"unix_socket:{os.path.join(home, 'no-speech.sock')}")
        process = subprocess.Popen([program], cwd=home, env=environment)
        try:
            app = desktop.application("Ладомер", 30.0)
            window = window_after_box(app)
            text = desktop.find(window, "Текст", Atspi.Role.TEXT)
            text.set_text_contents(VERSE)
            desktop.wait_until("the verse in the text pane", lambda: desktop.text_of(text) == VERSE, 5.0)
            menubar = desktop.find(window, "", Atspi.Role.MENU_BAR)
            desktop.find(menubar, "Подсчитать слоги", Atspi.Role.MENU_ITEM).do_action(0)
            counts = desktop.find(window, "Слоги", Atspi.Role.TEXT)

            def counted():
                lines = desktop.text_of(counts).split("\n")
                return lines[:len(COUNTS)] == COUNTS and not any(lines[len(COUNTS):])
            try:
                desktop.wait_until("the counts", counted, 10.0)
            except StepFailed:
                raise StepFailed(f"the counts pane holds {desktop.text_of(counts)!r}, "
                                 f"expected {COUNTS} and empty lines") from None
            print(f"counted: {desktop.text_of(counts).split()}", flush=True)
            if process.poll() is not None:
                raise StepFailed(f"ladomer ended with status {process.returncode}")
        finally:
            if process.poll() is None:
                process.terminate()
                process.wait(10)


if __name__ == "__main__":
    try:
        main()
    except StepFailed as error:
        print(f"FAIL {error}", file=sys.stderr)
        sys.exit(1)
    print("ok   the installed ladomer counts a verse through the accessibility bus")
