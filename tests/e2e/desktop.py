# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
"""Driving a program on the private test desktop from outside, as a person or a
screen reader would: the accessibility bus (AT-SPI) to find controls by their
names and read texts, xdotool for real mouse clicks and keys, xclip for the
clipboard, and the sound server's null sink to hear speech.

Every wait has a deadline and polls the real state it waits for; a missed
deadline raises StepFailed with what was seen instead."""

import array
import math
import os
import statistics
import subprocess
import threading
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402


class StepFailed(Exception):
    pass


def wait_until(what, probe, timeout=10.0, interval=0.05):
    """Polls probe() until it returns something other than None or False, and
    returns that."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
        except GLib.Error as error:  # the object went away while we looked
            last = error
        if last is not None and last is not False and not isinstance(last, GLib.Error):
            return last
        if time.monotonic() > deadline:
            raise StepFailed(f"{what}: not within {timeout:g} s (last seen: {last!r})")
        time.sleep(interval)


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


# Accessibility bus ---------------------------------------------------------

def announce_screen_reader():
    """Says on the session's accessibility bus that assistive technology is
    active, as a screen reader does at its start; toolkits then expose their
    widgets there."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


def application(name, timeout=15.0):
    def probe():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                # Read everything afresh: the test asks about changing state.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None
    return wait_until(f"application \"{name}\" on the accessibility bus", probe, timeout)


def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)


def states(node):
    return node.get_state_set()


def is_showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def find_all(root, name, role=None):
    return [n for n in walk(root)
            if n.get_name() == name and (role is None or n.get_role() == role)]


def find(root, name, role=None, showing=True, timeout=10.0):
    """The one control with this accessible name (and role), shown on screen
    unless showing is False."""
    def probe():
        for node in find_all(root, name, role):
            if not showing or is_showing(node):
                return node
        return None
    kind = role.value_nick if role is not None else "control"
    return wait_until(f"{kind} \"{name}\"{' on screen' if showing else ''}", probe, timeout)


class PopupWatch:
    """Catches menus that pop up while it is open. A context menu has no place
    in the tree of its window; a screen reader learns of it from the event the
    toolkit sends when the menu shows, and so does this."""

    def __init__(self):
        self._shown = []
        self._listener = Atspi.EventListener.new(self._on_event)

    def __enter__(self):
        self._listener.register("object:state-changed:showing")
        return self

    def __exit__(self, *exc):
        self._listener.deregister("object:state-changed:showing")

    def _on_event(self, event):
        if event.detail1 == 1 and event.source.get_role() in (Atspi.Role.POPUP_MENU, Atspi.Role.MENU):
            self._shown.append(event.source)

    def _pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def item(self, caption, timeout=5.0):
        """The item of a menu shown since the watch began, by its caption."""
        def probe():
            self._pump()
            for menu in reversed(self._shown):
                for i in range(menu.get_child_count()):
                    child = menu.get_child_at_index(i)
                    if child is not None and child.get_name() == caption and is_showing(child):
                        return child
            return None
        return wait_until(f"menu item \"{caption}\" in a menu that popped up", probe, timeout)


def extents(node):
    rect = node.get_extents(Atspi.CoordType.SCREEN)
    return rect.x, rect.y, rect.width, rect.height


def centre(node):
    x, y, w, h = extents(node)
    return x + w // 2, y + h // 2


def text_of(node):
    count = node.get_character_count()
    return node.get_text(0, count) if count else ""


def top_line(pane):
    """The index of the first line a text pane shows. The toolkit reports no
    usable character positions for these panes, but each keeps a scroll bar of
    its own, hidden, whose value is that line; it comes after the horizontal one."""
    bars = [n for n in walk(pane) if n.get_role() == Atspi.Role.SCROLL_BAR]
    if len(bars) != 2:
        raise StepFailed(f"pane \"{pane.get_name()}\": {len(bars)} scroll bars of its own, not 2")
    return int(bars[1].get_current_value())


def caret_line(pane):
    return text_of(pane)[:pane.get_caret_offset()].count("\n")


def value_of(node):
    return node.get_current_value()


# Mouse, keyboard, clipboard ------------------------------------------------

def click(x, y, button=1, repeat=1):
    # The X server takes the move and the clicks in order; xdotool's --sync
    # would wait for a motion that never comes when the pointer is there already.
    run("xdotool", "mousemove", str(x), str(y),
        "click", "--repeat", str(repeat), "--delay", "40", str(button))


def click_on(node, button=1):
    x, y = centre(node)
    click(x, y, button)


def keys(*names):
    run("xdotool", "key", "--delay", "40", *names)


_clipboard_owners = []


def set_clipboard(text):
    """Puts text on the clipboard. The xclip that owns it serves it until
    another program takes the clipboard, or until release_clipboard()."""
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i"],
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             text=True)
    owner.stdin.write(text)
    owner.stdin.close()
    _clipboard_owners.append(owner)
    wait_until("the text on the clipboard", lambda: clipboard() == text, 5.0)


def release_clipboard():
    for owner in _clipboard_owners:
        if owner.poll() is None:
            owner.terminate()
        owner.wait()
    _clipboard_owners.clear()


def clipboard():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                          capture_output=True, text=True, timeout=5).stdout


def window_id(title, pid):
    out = run("xdotool", "search", "--all", "--pid", str(pid), "--name", f"^{title}$")
    ids = out.split()
    if not ids:
        raise StepFailed(f"no X window \"{title}\"")
    return ids[0]


def screenshot(title, pid, path):
    """Saves the window with the frame the window manager draws around it."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    run("import", "-frame", "-window", window_id(title, pid), "-strip", path)


# Sound ---------------------------------------------------------------------

class SoundMonitor:
    """Records what the sound server plays into its null sink, from the moment
    it is started, and measures loudness over short frames."""

    RATE = 16000
    FRAME = 800  # samples: 50 ms
    LOUD = 500   # RMS of 16-bit samples; the null sink is exactly 0 when silent

    def __init__(self, sink="ladomer_null"):
        self._process = subprocess.Popen(
            ["parec", "-d", f"{sink}.monitor", "--raw", "--format=s16le",
             f"--rate={self.RATE}", "--channels=1", "--latency-msec=20"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self._lock = threading.Lock()
        self._samples = array.array("h")
        self._start = time.monotonic()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            chunk = self._process.stdout.read(self.FRAME * 2)
            if not chunk:
                return
            with self._lock:
                self._samples.frombytes(chunk[: len(chunk) // 2 * 2])

    def close(self):
        self._process.terminate()
        self._process.wait()

    def now(self):
        """The current position in the recording, in seconds."""
        with self._lock:
            return len(self._samples) / self.RATE

    def _frames(self, since):
        with self._lock:
            samples = self._samples[int(since * self.RATE):]
        for i in range(0, len(samples) - self.FRAME + 1, self.FRAME):
            frame = samples[i:i + self.FRAME]
            yield since + i / self.RATE, frame, math.sqrt(sum(s * s for s in frame) / self.FRAME)

    def wait_for_sound(self, since, timeout, what):
        """The time at which sound began after since."""
        def probe():
            for at, _, rms in self._frames(since):
                if rms > self.LOUD:
                    return at
            return None
        return wait_until(f"{what}: sound on the speakers", probe, timeout, interval=0.1)

    def wait_for_silence(self, since, quiet, timeout, what):
        """The time the last sound before a silence of quiet seconds ended."""
        def probe():
            last_loud = since
            for at, _, rms in self._frames(since):
                if rms > self.LOUD:
                    last_loud = at + self.FRAME / self.RATE
                elif at - last_loud >= quiet:
                    return last_loud
            return None
        return wait_until(f"{what}: silence after the sound", probe, timeout, interval=0.1)

    def pitch(self, start, end):
        """The median fundamental frequency (Hz) of the voiced frames between
        two times, by autocorrelation at half the rate."""
        with self._lock:
            samples = self._samples[int(start * self.RATE):int(end * self.RATE):2]
        rate, size = self.RATE // 2, 320
        voiced = []
        for i in range(0, len(samples) - size + 1, size):
            frame = samples[i:i + size]
            energy = sum(s * s for s in frame)
            if math.sqrt(energy / size) >= 4 * self.LOUD:
                voiced.append((frame, energy))
        # Thirty frames spread over the speech tell the voice well enough.
        voiced = voiced[::max(1, len(voiced) // 30)]
        found = []
        for frame, energy in voiced:
            correlations = [(sum(frame[j] * frame[j + lag] for j in range(size - lag)) * size / (size - lag), lag)
                            for lag in range(rate // 400, rate // 60)]
            best = max(c for c, _ in correlations)
            if best < 0.3 * energy:
                continue
            # The shortest lag that comes close to the best avoids octave errors.
            lag = next(lag for c, lag in correlations if c > 0.85 * best)
            found.append(rate / lag)
        if len(found) < 5:
            raise StepFailed(f"too little voiced sound between {start:.1f} s and {end:.1f} s")
        return statistics.median(found)
