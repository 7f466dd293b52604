#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ладомер as a user meets it: the built program itself, started on the private
test desktop (scripts/with-desktop.sh) and driven only from outside, through
the accessibility bus as a screen reader would, with real mouse clicks and keys,
the real X11 clipboard and the sound that reaches the speakers.

    e2e_ladomer.py --program build/ladomer [--screenshot docs/screenshot.png]
                   [--scheme-screenshot docs/scheme.png]
                   [--verse tests/data/onegin.txt] [--failure-shot DIR]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import traceback

import desktop
from desktop import StepFailed
from gi.repository import Atspi, GLib

TITLE = "ЛадомеР"
APP_NAME = "Ладомер"
VOWELS = set("аеёиоуыэюяАЕЁИОУЫЭЮЯ")

HELP_LINES = [
    "В правую часть окна скопируйте текст, щелкните \"Подсчитать\". В левой части",
    "появится количество слогов в каждой строке.",
    "Для прослушивания стиха выберите соответствующий режим в меню.",
]
# Every menu item of the window, by the caption a screen reader speaks.
MENU_CAPTIONS = [
    "Два окна", "Вкл", "Откл", "Подсчитать слоги", "Размер", "Прочитать", "Прочитать [жен]",
    "Прочитать [муж]", "Остановить чтение", "-" * 21, "Прочитать и похвалить 8-)", "Похвалить  8-)",
    "Очистить окно", "Очистить", "Масштаб", "Крупнее", "Мельче", "Обычный масштаб",
    "Помошь", "Помощь", "О программе", "Выход",
    "Следующая строка вне размера", "Предыдущая строка вне размера", "Определять сам",
    "Ямб", "Хорей", "Дактиль", "Амфибрахий", "Анапест", "Дольник", "4-стопный",
]
PANES = ["Текст", "Слоги", "Текст 2", "Слоги 2", "Справка"]

# A second verse whose counts are known by heart.
SECOND_VERSE = "Мороз и солнце; день чудесный!\nЕщё ты дремлешь, друг прелестный —\nПора, красавица, проснись:"
SECOND_COUNTS = ["9", "9", "8"]
COUPLET = "Мой дядя самых честных правил,\nКогда не в шутку занемог"
# The couplet's scheme: iambs, a stressed syllable "—", an unstressed one "∪".
COUPLET_SCHEME = ["∪—∪—∪—∪—∪ -", "∪—∪—∪∪∪— -"]
THIRD_LINE = "Он уважать себя заставил"
ACUTE = "\u0301"
# Typed by the keyboard at the top of the verse.
TYPED_LINE = "Буря мглою небо кроет"
# One long phrase: hearing it, not a short built-in one, shows the file was read.
PRAISE = "Ваши стихи звучат как музыка, продолжайте в том же духе !"


def counts(verse):
    """The count pane a verse should get: each line's vowels, blank lines empty."""
    result = []
    for line in verse.split("\n"):
        trimmed = line.strip("".join(map(chr, range(33))))
        result.append(str(sum(ch in VOWELS for ch in trimmed)) if trimmed else "")
    return result


class Session:
    def __init__(self, args):
        self.args = args
        self.passed = 0
        self.workdir = tempfile.TemporaryDirectory(prefix="ladomer-e2e-")
        with open(os.path.join(self.workdir.name, "pohvala.txt"), "wb") as praise:
            praise.write(PRAISE.encode("cp1251") + b"\r\n")
        with open(args.verse, encoding="utf-8") as source:
            lines = source.read().split("\n")
        # The dedication and the first stanzas: blank lines, a heading, Latin
        # letters, more lines than the panes show.
        self.verse = "\n".join(lines[6:56])
        self.sound = None
        self.program = None

    def start(self):
        self.sound = desktop.SoundMonitor()
        desktop.announce_screen_reader()
        self.started = self.sound.now()
        self.program = subprocess.Popen([self.args.program], cwd=self.workdir.name)
        self.app = desktop.application(APP_NAME)

        # Without a speech service the program says so in a box over its
        # window; a box seen first fails at once, the greeting step otherwise.
        def window_or_box():
            for node in desktop.walk(self.app):
                if node.get_name() == "ошибка" and desktop.is_showing(node):
                    raise StepFailed("the program shows \"установите Speech API\": it reached no speech service")
                if node.get_role() == Atspi.Role.FRAME and node.get_name() == TITLE and desktop.is_showing(node):
                    return node
            return None
        self.window = desktop.wait_until(f"window \"{TITLE}\"", window_or_box, 15.0)
        self.menubar = desktop.find(self.window, "", Atspi.Role.MENU_BAR)

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.terminate()
            self.program.wait()
        if self.sound:
            self.sound.close()
        desktop.release_clipboard()
        self.workdir.cleanup()

    def step(self, name, action):
        started = time.monotonic()
        action()
        self.passed += 1
        print(f"ok   {name} ({time.monotonic() - started:.1f} s)", flush=True)

    # Helpers in the user's terms ------------------------------------------

    def pane(self, name):
        return desktop.find(self.window, name, Atspi.Role.TEXT, showing=False)

    def text(self, name):
        return desktop.text_of(self.pane(name))

    def wait_text(self, name, expected, timeout=5.0):
        try:
            desktop.wait_until(f"pane \"{name}\"", lambda: self.text(name) == expected, timeout)
        except StepFailed:
            raise StepFailed(f"pane \"{name}\" holds {self.text(name)!r}, expected {expected!r}") from None

    def wait_counts(self, name, verse_counts):
        def probe():
            lines = self.text(name).split("\n")
            return (lines[:len(verse_counts)] == verse_counts
                    and all(not line for line in lines[len(verse_counts):]))
        try:
            desktop.wait_until(f"counts in \"{name}\"", probe, 5.0)
        except StepFailed:
            got = self.text(name).split("\n")
            for i, (want, have) in enumerate(zip(verse_counts, got)):
                if want != have:
                    raise StepFailed(f"\"{name}\" line {i}: {have!r}, expected {want!r}") from None
            raise

    def menu(self, *path):
        """Chooses a menu bar entry, then the items of its submenus, by caption."""
        desktop.click_on(desktop.find(self.menubar, path[0], Atspi.Role.MENU_ITEM))
        for caption in path[1:]:
            item = desktop.find(self.app, caption, Atspi.Role.MENU_ITEM)
            desktop.wait_until(f"menu item \"{caption}\" placed",
                               lambda: desktop.extents(item)[1] > 0, 3.0)
            desktop.click_on(item)

    def paste_through_context_menu(self):
        x, y, w, h = desktop.extents(self.pane("Текст"))
        with desktop.PopupWatch() as popups:
            desktop.click(x + w // 2, y + h // 2, button=3)
            desktop.click_on(popups.item("Вставить"))

    def hear(self, what, action, timeout=15.0):
        """Runs action and returns the start and the end of the speech it caused."""
        since = self.sound.now()
        action()
        onset = self.sound.wait_for_sound(since, timeout, what)
        end = self.sound.wait_for_silence(onset, 0.8, 30.0, what)
        return onset, end

    def aligned(self, what):
        """The line both panes of the first pair show at their top, once they
        show the same one and the scroll handler left both carets on one line."""
        text, count = self.pane("Текст"), self.pane("Слоги")
        tops = desktop.top_line(text), desktop.top_line(count)
        carets = desktop.caret_line(text), desktop.caret_line(count)
        if tops[0] != tops[1]:
            raise StepFailed(f"{what}: the verse shows line {tops[0]} at the top, its counts line {tops[1]}")
        if carets[0] != carets[1]:
            raise StepFailed(f"{what}: caret on line {carets[0]} of the verse, on line {carets[1]} of the counts")
        return tops[0]

    # The steps -------------------------------------------------------------

    def greeting(self):
        onset = self.sound.wait_for_sound(self.started, 20.0, "greeting")
        self.sound.wait_for_silence(onset, 0.8, 10.0, "greeting")

    def reachable(self):
        missing = [c for c in MENU_CAPTIONS if not desktop.find_all(self.window, c, Atspi.Role.MENU_ITEM)]
        missing += [p for p in PANES if not desktop.find_all(self.window, p, Atspi.Role.TEXT)]
        if missing:
            raise StepFailed(f"not on the accessibility bus: {missing}")

    def paste(self):
        desktop.set_clipboard(self.verse)
        self.paste_through_context_menu()
        self.wait_text("Текст", self.verse)

    def count(self):
        self.menu("Подсчитать слоги")
        self.wait_counts("Слоги", counts(self.verse))
        if self.args.screenshot:
            desktop.screenshot(TITLE, self.program.pid, self.args.screenshot)

    def clipboard(self):
        desktop.wait_until("the counted verse on the clipboard",
                           lambda: desktop.clipboard() == self.verse, 3.0)

    def scroll_bar(self):
        bar = desktop.find(self.window, "Прокрутка", Atspi.Role.SCROLL_BAR)
        x, y, w, h = desktop.extents(bar)
        desktop.click(x + w // 2, y + h - w // 2, repeat=30)   # the arrow at its foot
        desktop.wait_until("the scroll bar moved", lambda: desktop.value_of(bar) >= 20, 5.0)
        self.top = desktop.wait_until("the panes moved",
                                      lambda: self.aligned("scroll bar") or None, 5.0)

    def wheel(self):
        bar = desktop.find(self.window, "Прокрутка", Atspi.Role.SCROLL_BAR)
        before = desktop.value_of(bar)
        x, y, w, h = desktop.extents(self.pane("Текст"))
        desktop.click(x + w // 2, y + h // 2, button=5, repeat=4)   # wheel down
        desktop.wait_until("the wheel moved the scroll bar", lambda: desktop.value_of(bar) > before, 5.0)
        desktop.wait_until("the wheel moved the panes", lambda: self.aligned("wheel") > self.top, 5.0)

    def keyboard(self):
        # A line typed at the top of the verse, counted by F5; then Shift+Tab
        # back to the shared bar, whose keys move all panes together.
        pane = self.pane("Текст")
        desktop.click_on(pane)
        desktop.keys("ctrl+Home")
        desktop.run("xdotool", "type", "--delay", "120", TYPED_LINE)
        # xdotool can leave Shift down after a capital letter it had to map.
        desktop.run("xdotool", "keyup", "Shift_L", "Shift_R")
        desktop.keys("Return")
        self.verse = TYPED_LINE + "\n" + self.verse
        # The empty lines the scroll handler added after the verse stay.
        typed = desktop.wait_until(
            "the typed line above the verse",
            lambda: self.text("Текст").startswith(self.verse + "\n") or None, 5.0)
        if not typed:
            raise StepFailed(f"pane \"Текст\" begins {self.text('Текст')[:60]!r}")
        desktop.keys("F5")
        self.wait_counts("Слоги", counts(self.verse))
        bar = desktop.find(self.window, "Прокрутка", Atspi.Role.SCROLL_BAR)
        # The count leaves the focus in the count pane; the bar is two steps back.
        desktop.keys("shift+Tab")
        desktop.wait_until("Shift+Tab from the counts to the verse",
                           lambda: desktop.states(pane).contains(Atspi.StateType.FOCUSED), 5.0)
        desktop.keys("shift+Tab")
        desktop.wait_until("the scroll bar has the focus",
                           lambda: desktop.states(bar).contains(Atspi.StateType.FOCUSED), 5.0)
        desktop.keys(*["Down"] * 25)
        desktop.wait_until("Down moved the scroll bar", lambda: desktop.value_of(bar) == 25, 5.0)
        desktop.wait_until("Down moved the panes", lambda: self.aligned("Down") > 0, 5.0)
        desktop.keys("End")
        desktop.wait_until("End moved the scroll bar to its end",
                           lambda: desktop.value_of(bar) == bar.get_maximum_value(), 5.0)
        desktop.wait_until("End moved the panes", lambda: self.aligned("End") > 25, 5.0)
        end_top = self.aligned("End")
        desktop.keys("Home")
        desktop.wait_until("Home moved the panes back",
                           lambda: desktop.value_of(bar) == 0 and self.aligned("Home") == 0, 5.0)
        print(f"     End showed line {end_top} at the top")

    def two_windows(self):
        self.menu("Два окна", "Вкл")
        second = desktop.find(self.window, "Текст 2", Atspi.Role.TEXT)
        desktop.find(self.window, "Слоги 2", Atspi.Role.TEXT)
        desktop.set_clipboard(SECOND_VERSE)
        desktop.click_on(second)
        desktop.keys("ctrl+v")
        self.wait_text("Текст 2", SECOND_VERSE)
        self.menu("Подсчитать слоги")
        self.wait_counts("Слоги", counts(self.verse))
        self.wait_counts("Слоги 2", SECOND_COUNTS)
        self.menu("Два окна", "Откл")
        desktop.wait_until("the second pair hidden",
                           lambda: not desktop.is_showing(self.pane("Текст 2")), 5.0)

    def information(self):
        # A line break after the last line is the pane's own matter.
        def lines():
            return self.text("Справка").removesuffix("\n").split("\n")
        self.menu("Помошь", "Помощь")
        desktop.wait_until("the help text", lambda: lines() == HELP_LINES, 5.0)
        self.menu("Помошь", "О программе")
        desktop.wait_until("the About text",
                           lambda: len(lines()) == 3 and lines()[:2] == [TITLE, "Программа в помощь поэту"], 5.0)

    def read_aloud(self):
        pane = self.pane("Текст")
        desktop.click_on(pane)
        desktop.keys("ctrl+a")
        desktop.set_clipboard(COUPLET)
        self.paste_through_context_menu()
        self.wait_text("Текст", COUPLET)
        female = self.hear("Прочитать [жен]", lambda: self.menu("Прочитать", "Прочитать [жен]"))
        male = self.hear("Прочитать [муж]", lambda: self.menu("Прочитать", "Прочитать [муж]"))
        female_pitch, male_pitch = self.sound.pitch(*female), self.sound.pitch(*male)
        print(f"     female voice {female_pitch:.0f} Hz for {female[1] - female[0]:.1f} s, "
              f"male voice {male_pitch:.0f} Hz for {male[1] - male[0]:.1f} s")
        if female_pitch < 1.25 * male_pitch:
            raise StepFailed(f"the female voice ({female_pitch:.0f} Hz) is not higher than "
                             f"the male one ({male_pitch:.0f} Hz)")

    def stop_reading(self):
        desktop.click_on(self.pane("Текст"))
        desktop.keys("ctrl+a")
        desktop.set_clipboard(self.verse)
        self.paste_through_context_menu()
        self.wait_text("Текст", self.verse)
        since = self.sound.now()
        self.menu("Прочитать", "Прочитать [жен]")
        onset = self.sound.wait_for_sound(since, 15.0, "a long reading")
        desktop.wait_until("the reading well under way", lambda: self.sound.now() - onset > 1.0, 5.0)
        stopped = self.sound.now()
        desktop.keys("Escape")
        end = self.sound.wait_for_silence(stopped, 1.5, 10.0, "Escape")
        print(f"     sound for {max(0.0, end - stopped) * 1000:.0f} ms after Escape")
        if end - stopped > 0.35:
            raise StepFailed(f"the reading went on for {end - stopped:.2f} s after Escape")

    def scheme(self):
        """The scheme beside the couplet, following a line typed below it, and
        a stress put by hand through the context menu; then off again."""
        def verdict():
            # The verdict's line; the caret's line and the legend follow it.
            return self.text("Справка").split("\n")[0]

        def shown():
            # The scheme pane's own text, one row per line of the verse.
            return desktop.text_of(desktop.find(self.window, "Схема", Atspi.Role.TEXT)).split("\n")
        self.menu("Размер", "Вкл")
        desktop.wait_until("the verdict on the couplet",
                           lambda: verdict() == "Ямб, 4-стопный; рифм нет; вне размера строк нет.", 10.0)
        try:
            desktop.wait_until("the couplet's scheme", lambda: shown() == COUPLET_SCHEME, 5.0)
        except StepFailed:
            raise StepFailed(f"the scheme shows {shown()!r}, expected {COUPLET_SCHEME!r}") from None
        # The legend where the poet meets the scheme: its tooltip, and the information pane once.
        scheme = desktop.find(self.window, "Схема", Atspi.Role.TEXT)
        if not (scheme.get_description() or "").startswith("Схема: ∪ — безударный слог"):
            raise StepFailed(f"the scheme pane's tooltip is {scheme.get_description()!r}")
        if "Схема: ∪ — безударный слог" not in self.text("Справка"):
            raise StepFailed(f"no legend in the information pane: {self.text('Справка')!r}")

        # A third line begun with a key and pasted (xdotool loses Cyrillic
        # letters on a busy machine): it rhymes with the first, and the scheme shows it.
        desktop.click_on(self.pane("Текст"))
        desktop.keys("ctrl+End")
        desktop.keys("Return")
        desktop.set_clipboard(THIRD_LINE)
        desktop.keys("ctrl+v")
        self.wait_text("Текст", COUPLET + "\n" + THIRD_LINE)
        desktop.wait_until("the rhyme of the typed line",
                           lambda: verdict().startswith("Ямб, 4-стопный; рифмовка A-A;"), 10.0)
        desktop.wait_until("the typed line's scheme", lambda: len(shown()) == 3 and shown()[2].endswith(" A"), 5.0)

        # «Ударение» on the last и of «правил»: the line breaks the iamb.
        pane = self.pane("Текст")
        offset = COUPLET.index("правил") + 4
        box = pane.get_text_iface().get_character_extents(offset, Atspi.CoordType.SCREEN)
        comma = COUPLET.index(",")
        comma_x = pane.get_text_iface().get_character_extents(comma, Atspi.CoordType.SCREEN).x
        with desktop.PopupWatch() as popups:
            desktop.click(box.x + max(1, box.width // 2), box.y + box.height // 2, button=3)
            desktop.click_on(popups.item("Ударение"))
        marked = COUPLET[:offset + 1] + ACUTE + COUPLET[offset + 1:] + "\n" + THIRD_LINE
        self.wait_text("Текст", marked)
        desktop.wait_until("the verdict on the marked line",
                           lambda: "вне размера 1 строка: 1." in verdict(), 10.0)
        desktop.wait_until("the mark on the scheme", lambda: shown()[0].endswith("!"), 5.0)
        # The accent stands over its vowel: what follows it stays where it was.
        moved = pane.get_text_iface().get_character_extents(comma + 1, Atspi.CoordType.SCREEN).x
        if moved != comma_x:
            raise StepFailed(f"the comma after the accent moved from x {comma_x} to {moved}")

        # Pointing at the marked line tells why it breaks the metre.
        desktop.run("xdotool", "mousemove", str(box.x + 3 * box.width), str(box.y + box.height // 2))
        def tip():
            for node in desktop.walk(self.app):
                if node.get_role() == Atspi.Role.TOOL_TIP and desktop.is_showing(node):
                    return node.get_name() or desktop.text_of(node) or None
            return None
        reason = desktop.wait_until("the tooltip on the marked line", tip, 8.0)
        if not reason.startswith("ударение на 9-м слоге"):
            raise StepFailed(f"the tooltip on the marked line reads {reason!r}")
        desktop.run("xdotool", "mousemove", "0", "0")
        print(f"     pointed at: {reason}")

        # A screen reader reads each vowel's stress and the break as text attributes.
        def attributes(at):
            found, start, end = pane.get_text_iface().get_text_attributes(at)
            if not start <= at < end:
                raise StepFailed(f"attributes at {at} given for {start}..{end}")
            return dict(found)
        stressed = attributes(COUPLET.index("ядя"))
        if stressed.get("weight") not in ("bold", "700") or stressed.get("fg-color") != "176,0,0":
            raise StepFailed(f"the stressed я of «дядя» reads {stressed}")
        unstressed = attributes(COUPLET.index("ядя") + 2)
        if unstressed.get("weight") in ("bold", "700") or unstressed.get("fg-color") == "176,0,0":
            raise StepFailed(f"the unstressed я of «дядя» reads {unstressed}")
        broken = attributes(offset)
        if broken.get("invalid") != "grammar" or "bg-color" not in broken:
            raise StepFailed(f"the и that breaks the iamb reads {broken}")
        if "invalid" in stressed:
            raise StepFailed(f"the я of «дядя» keeps the metre, yet reads {stressed}")
        # And so does the scheme row, at the same syllable (the ninth).
        scheme_text = desktop.find(self.window, "Схема", Atspi.Role.TEXT).get_text_iface()
        in_row, _, _ = scheme_text.get_text_attributes(8)
        if dict(in_row).get("invalid") != "grammar" or "invalid" in dict(scheme_text.get_text_attributes(7)[0]):
            raise StepFailed(f"the scheme row's syllables read {dict(in_row)}")
        print(f"     stressed: {stressed.get('fg-color')} {stressed.get('weight')}, break: {broken.get('bg-color')}")

        # Off: the window as it was, the poet's mark kept in the verse.
        self.menu("Размер", "Откл")
        desktop.wait_until("the verdict taken away", lambda: verdict() == "", 5.0)
        desktop.wait_until("the scheme hidden", lambda: not desktop.find_all(self.window, "Схема")
                           or not any(desktop.is_showing(n) for n in desktop.find_all(self.window, "Схема")), 5.0)
        self.wait_text("Текст", marked)

    def scheme_of_the_verse(self):
        """The scheme of the long verse: held to a metre by the menu, its lines
        off the metre reached by F8 with every pane following, the scheme pane
        reached by Tab and read row by row, and a new verdict told once."""
        def verdict():
            return self.text("Справка").split("\n")[0]
        text, count = self.pane("Текст"), self.pane("Слоги")
        self.menu("Размер", "Вкл")
        desktop.wait_until("the verdict on the verse", lambda: verdict().startswith("Ямб"), 15.0)
        own = verdict()

        # Held to the trochee: the iambs break it, and the verdict says where.
        self.menu("Размер", "Хорей", "4-стопный")
        desktop.wait_until("the verdict in the chosen metre",
                           lambda: verdict().startswith("Хорей") and "вне размера строк нет" not in verdict(), 15.0)
        found = re.search(r"вне размера \d+ строк\w*: ([\d, ]+)", verdict())
        if not found:
            raise StepFailed(f"no lines off the metre in {verdict()!r}")
        numbers = [int(n) for n in found.group(1).split(", ") if n]
        desktop.click_on(text)
        desktop.keys("ctrl+Home")
        for n in numbers:
            desktop.keys("F8")
            desktop.wait_until(f"F8 to line {n}", lambda: desktop.caret_line(text) == n - 1, 5.0)
            desktop.wait_until(f"line {n} described",
                               lambda: f"строка {n}: " in self.text("Справка"), 5.0)
        # Back from the top goes round to the last one, far below: every pane follows.
        desktop.keys("ctrl+Home")
        desktop.wait_until("the verse at its top", lambda: desktop.top_line(text) == 0, 5.0)
        desktop.keys("shift+F8")
        desktop.wait_until("Shift+F8 to the last line off the metre",
                           lambda: desktop.caret_line(text) > numbers[-1] and desktop.top_line(text) > 0, 5.0)
        desktop.wait_until("the counts beside their lines",
                           lambda: desktop.top_line(count) == desktop.top_line(text), 5.0)
        print(f"     F8 through lines {numbers}, Shift+F8 to line {desktop.caret_line(text) + 1}")

        # «Определять сам»: the verse's own metre again.
        self.menu("Размер", "Определять сам")
        # Its metre and its lines off it; the stanza it names is the caret's.
        def parts(line):
            sentences = line.split("; ")
            return sentences[0], sentences[-1]
        desktop.wait_until("the verse's own verdict", lambda: parts(verdict()) == parts(own), 15.0)

        # Tab from the counts reaches the scheme, whose rows a screen reader reads one by one.
        scheme = desktop.find(self.window, "Схема", Atspi.Role.TEXT)
        desktop.click_on(count)
        desktop.keys("Tab")
        desktop.wait_until("Tab from the counts to the scheme",
                           lambda: desktop.states(scheme).contains(Atspi.StateType.FOCUSED), 5.0)
        rows = desktop.text_of(scheme).split("\n")
        lines = self.text("Текст").split("\n")
        if len(rows) < len(self.verse.split("\n")):
            raise StepFailed(f"the scheme has {len(rows)} rows for {len(lines)} lines")
        for i, line in enumerate(self.verse.split("\n")):
            if bool(rows[i]) != bool(line.strip()):
                raise StepFailed(f"scheme row {i} is {rows[i]!r} beside {line!r}")
        desktop.keys("ctrl+Home", "Down", "Down", "Down")
        desktop.wait_until("the scheme's caret on row 3",
                           lambda: scheme.get_text_iface().get_caret_offset() == len("\n".join(rows[:3])) + 1, 5.0)
        # Qt's bridge answers the older call for a line, not GetStringAtOffset.
        row = scheme.get_text_iface().get_text_at_offset(scheme.get_text_iface().get_caret_offset(),
                                                         Atspi.TextBoundaryType.LINE_START)
        if row.content.rstrip("\n") != rows[3]:
            raise StepFailed(f"the caret's row reads {row.content!r}, the scheme has {rows[3]!r}")
        desktop.wait_until("the verse's caret follows", lambda: desktop.caret_line(text) == 3, 5.0)

        if self.args.scheme_screenshot:
            desktop.click_on(text)
            desktop.keys("ctrl+Home", "F8")
            desktop.wait_until("the caret on a line off the metre",
                               lambda: "вне размера: " in self.text("Справка"), 5.0)
            desktop.screenshot(TITLE, self.program.pid, self.args.scheme_screenshot)

        # A line typed at the end: a screen reader is told the verdict once typing pauses.
        time.sleep(1.5)  # what the moves above had to tell is told by now
        told = []
        listener = Atspi.EventListener.new(
            lambda event: told.append(time.monotonic())
            if event.source.get_name() == "Текст" else None)
        listener.register("object:property-change:accessible-description")
        try:
            # On the blank line between two stanzas: the word joins them, and the verdict changes.
            verse = self.verse.split("\n")
            gap = next(i for i in range(1, len(verse) - 1) if not verse[i].strip() and verse[i - 1].strip()
                       and verse[i + 1].strip())
            desktop.click_on(text)
            desktop.keys("ctrl+Home", *["Down"] * gap)
            desktop.wait_until("the caret between two stanzas", lambda: desktop.caret_line(text) == gap, 5.0)
            time.sleep(1.5)  # the caret's line, if it moved the description, is told by now
            told.clear()
            before = verdict()
            typing = time.monotonic()
            desktop.run("xdotool", "type", "--delay", "150", "Ура")
            pump = GLib.MainContext.default()
            while pump.pending():
                pump.iteration(False)
            while_typing = len(told)
            def heard():
                while pump.pending():
                    pump.iteration(False)
                return len(told) > 0
            desktop.wait_until("the new verdict told", heard, 5.0)
            time.sleep(2.0)
            heard()
            if while_typing or len(told) != 1 or verdict() == before or text.get_description() != verdict():
                when = [round(t - typing, 2) for t in told]
                raise StepFailed(f"told {while_typing} times while typing, {len(told)} in all, at {when} s; "
                                 f"verdict {before!r} → {verdict()!r}")
            print(f"     told once: {text.get_description()!r}")
        finally:
            listener.deregister("object:property-change:accessible-description")
        self.menu("Размер", "Откл")
        desktop.wait_until("the scheme off", lambda: verdict() == "", 5.0)

    def praise(self):
        onset, end = self.hear("Похвалить", lambda: self.menu("Прочитать", "Похвалить  8-)"))
        print(f"     praise spoken for {end - onset:.1f} s")
        # The built-in phrases ("браво !" and the like) take about a second.
        if end - onset < 2.5:
            raise StepFailed(f"praise lasted {end - onset:.1f} s: a built-in phrase, not pohvala.txt's")

    def clear(self):
        before = {name: self.text(name) for name in ["Текст", "Слоги", "Текст 2", "Слоги 2"]}
        self.menu("Очистить окно", "Очистить")
        for name in before:
            self.wait_text(name, "")
        # A slip: Ctrl+Z in the verse brings every pane back.
        desktop.click_on(self.pane("Текст"))
        desktop.keys("ctrl+z")
        for name, text in before.items():
            self.wait_text(name, text)
        self.menu("Очистить окно", "Очистить")
        for name in before:
            self.wait_text(name, "")

    def exit(self):
        self.menu("Выход")
        try:
            status = self.program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program is still running 10 s after \"Выход\"") from None
        if status != 0:
            raise StepFailed(f"the program ended with status {status}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--verse", default=os.path.join(os.path.dirname(__file__), "..", "data", "onegin.txt"))
    parser.add_argument("--screenshot")
    parser.add_argument("--scheme-screenshot")
    parser.add_argument("--failure-shot", default=tempfile.gettempdir())
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)

    session = Session(args)
    steps = [
        ("program started, its window on the accessibility bus", session.start),
        ("greeting heard", session.greeting),
        ("every menu item and pane on the accessibility bus", session.reachable),
        ("verse pasted through the context menu", session.paste),
        ("syllables counted and read back", session.count),
        ("counted verse on the clipboard", session.clipboard),
        ("scroll bar keeps the panes aligned", session.scroll_bar),
        ("wheel keeps the panes aligned", session.wheel),
        ("typed, counted with F5 and scrolled by the bar's keys", session.keyboard),
        ("two windows counted, then switched off", session.two_windows),
        ("help and About shown", session.information),
        ("read aloud in a female and a male voice", session.read_aloud),
        ("scheme shown live and a stress set by hand", session.scheme),
        ("a long reading stopped by Escape", session.stop_reading),
        ("the verse held to a metre, F8 to its breaks, the scheme read and a verdict told",
         session.scheme_of_the_verse),
        ("praise from pohvala.txt spoken", session.praise),
        ("all panes cleared, brought back by Ctrl+Z, cleared again", session.clear),
        ("\"Выход\" ends the program with status 0", session.exit),
    ]
    failed = 0
    try:
        for name, action in steps:
            try:
                session.step(name, action)
            except Exception as error:  # noqa: BLE001 - any failure ends the scenario
                failed = 1
                print(f"FAIL {name}: {error}", flush=True)
                if not isinstance(error, StepFailed):
                    traceback.print_exc()
                shot = os.path.join(args.failure_shot, "e2e-failure.png")
                subprocess.run(["import", "-window", "root", shot], check=False)
                print(f"     screen at the failure: {shot}")
                break
    finally:
        session.close()
    print(f"e2e: {session.passed} passed, {failed} failed, {len(steps) - session.passed - failed} skipped")
    return failed


if __name__ == "__main__":
    sys.exit(main())
