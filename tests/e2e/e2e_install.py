#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
"""Ладомер installed like a desktop program: `cmake --install` into a fresh
prefix puts the program, its menu entry, its icons, its AppStream description
and its manual pages in their standard places, the desktop's own validators
accept them, and the program started as its menu entry says shows its window
with the icon from the theme.

    e2e_install.py --cmake cmake --build BUILD_DIR
"""

import argparse
import configparser
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import desktop
from desktop import StepFailed

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# The programs, each with its manual pages in English (the top folder) and Russian.
PROGRAMS = ["ladomer", "ladomer-scan"]
MANUAL_LANGUAGES = ["", "ru/"]
TITLE = "ЛадомеР"


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise StepFailed(f"{path}: not a PNG")
    return struct.unpack(">II", head[16:24])


def window_icons(xprop_output):
    """The icons of a window's _NET_WM_ICON: (width, height) -> ARGB pixels."""
    values = [int(v) for v in xprop_output.split("=", 1)[1].replace(",", " ").split()]
    icons = {}
    while len(values) >= 2:
        width, height = values[:2]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def validate(*command, strict=False):
    """Runs a validator; with strict, a warning fails as an error does."""
    result = subprocess.run(command, capture_output=True, text=True)
    output = result.stdout + result.stderr
    warned = strict and any(line.startswith(("W:", "E:")) for line in output.splitlines())
    if result.returncode != 0 or warned:
        raise StepFailed(f"{' '.join(command)} failed:\n{output}")


class Installed:
    def __init__(self, args):
        self.args = args
        self.tree = tempfile.TemporaryDirectory(prefix="ladomer-install-")
        self.root = self.tree.name
        self.prefix = os.path.join(self.root, "usr")
        self.share = os.path.join(self.prefix, "share")

    def install(self):
        subprocess.run([self.args.cmake, "--install", self.args.build, "--prefix", self.prefix],
                       check=True, stdout=subprocess.DEVNULL)

    def places(self):
        expected = ["bin/ladomer", "bin/ladomer-scan", "share/applications/ladomer.desktop",
                    "share/icons/hicolor/scalable/apps/ladomer.svg",
                    "share/metainfo/io.github.ladomer.ladomer.metainfo.xml"]
        expected += [f"share/icons/hicolor/{n}x{n}/apps/ladomer.png" for n in ICON_SIZES]
        expected += [f"share/man/{language}man1/{program}.1"
                     for language in MANUAL_LANGUAGES for program in PROGRAMS]
        missing = [path for path in expected if not os.path.isfile(os.path.join(self.prefix, path))]
        if missing:
            raise StepFailed(f"not installed: {missing}")
        for program in PROGRAMS:
            if not os.access(os.path.join(self.prefix, "bin", program), os.X_OK):
                raise StepFailed(f"bin/{program} is not executable")
        for n in ICON_SIZES:
            size = png_size(os.path.join(self.share, f"icons/hicolor/{n}x{n}/apps/ladomer.png"))
            if size != (n, n):
                raise StepFailed(f"the {n}x{n} icon is {size[0]}x{size[1]}")

    def validators(self):
        metainfo = os.path.join(self.share, "metainfo/io.github.ladomer.ladomer.metainfo.xml")
        validate("desktop-file-validate", os.path.join(self.share, "applications/ladomer.desktop"))
        # Pedantic leaves three notes of AppStream 0.16: it does not know
        # <developer> yet (kept beside <developer_name> for newer clients), and
        # it takes the Cyrillic capitals opening the summary and the
        # description for small letters.
        validate("appstreamcli", "validate", "--pedantic", "--no-net", metainfo, strict=True)
        validate("appstreamcli", "validate-tree", "--no-net", self.root, strict=True)
        validate("appstream-util", "validate-relax", "--nonet", metainfo)

    def manuals(self):
        """Every installed manual page renders without a complaint from groff,
        as man shows it."""
        manuals = []
        for folder, _, files in os.walk(os.path.join(self.share, "man")):
            manuals += [os.path.join(folder, name) for name in files]
        for manual in manuals:
            result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", manual],
                                    capture_output=True, text=True,
                                    env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANROFFSEQ=""))
            if result.returncode != 0 or result.stderr:
                raise StepFailed(f"man {os.path.relpath(manual, self.share)}:\n{result.stderr}")
            # Bold and underlined letters come as overstrikes: the letter stays.
            shown = re.sub(".\b", "", result.stdout)
            if os.path.basename(manual).removesuffix(".1") not in shown:
                raise StepFailed(f"{os.path.relpath(manual, self.share)} does not show its program's name")

    def entry(self):
        """The menu entry, its icon and its AppStream description name each other."""
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(self.share, "applications/ladomer.desktop"), encoding="utf-8")
        section = entry["Desktop Entry"]
        names = (section.get("Name"), section.get("Name[ru]"))
        if names != ("Ladomer", "Ладомер"):
            raise StepFailed(f"menu entry names {names}, not Ladomer and in Russian Ладомер")
        if section["Icon"] != "ladomer" or section["Exec"].split()[0] != "ladomer":
            raise StepFailed(f"Icon={section['Icon']}, Exec={section['Exec']}: not the installed ones")
        component = ElementTree.parse(os.path.join(self.share, "metainfo/io.github.ladomer.ladomer.metainfo.xml"))
        launchable = component.find("launchable").text
        if launchable != "ladomer.desktop":
            raise StepFailed(f"AppStream launchable {launchable!r} is not the installed menu entry")
        self.exec = section["Exec"].split()

    def start(self):
        """Starts the program as the menu entry says, with the installed tree
        where a desktop looks for programs and icons."""
        environment = dict(os.environ)
        environment["PATH"] = os.path.join(self.prefix, "bin") + os.pathsep + environment["PATH"]
        environment["XDG_DATA_DIRS"] = self.share + os.pathsep + environment.get("XDG_DATA_DIRS",
                                                                                "/usr/local/share:/usr/share")
        self.program = subprocess.Popen(self.exec, cwd=self.root, env=environment)

        def window():
            if self.program.poll() is not None:
                raise StepFailed(f"the installed program ended with status {self.program.returncode}")
            found = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.program.pid),
                                    "--name", f"^{TITLE}$"], capture_output=True, text=True).stdout.split()
            return found[0] if found else None
        window = desktop.wait_until("the installed program's window", window, 15.0)
        # The toolkit gives a window without an icon a generic one of its own,
        # so the window's 32x32 icon must be the installed picture.
        icons = window_icons(desktop.run("xprop", "-notype", "-id", window, "32c", "_NET_WM_ICON"))
        if (32, 32) not in icons:
            raise StepFailed(f"the window's icon comes in {sorted(icons)}, not 32x32: not the theme's")
        theirs = icons[(32, 32)]
        ours = subprocess.run(["convert", os.path.join(self.share, "icons/hicolor/32x32/apps/ladomer.png"),
                               "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
        difference = 0
        for i, argb in enumerate(theirs):
            r, g, b, a = ours[4 * i:4 * i + 4]
            shown = ((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >> 24)
            # Colour only counts where the pixel is not transparent.
            difference += abs(shown[3] - a) + sum(abs(x - y) for x, y in zip(shown[:3], (r, g, b))) * a // 255
        if difference / (32 * 32 * 4) > 4:
            raise StepFailed("the window's 32x32 icon is not the installed one")

    def close(self):
        program = getattr(self, "program", None)
        if program and program.poll() is None:
            program.terminate()
            program.wait()
        self.tree.cleanup()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--build", required=True)
    args = parser.parse_args()

    installed = Installed(args)
    steps = [
        ("cmake --install into a fresh prefix", installed.install),
        ("program, menu entry, icons and AppStream file in their places", installed.places),
        ("desktop-file-validate, appstreamcli and appstream-util accept them", installed.validators),
        ("manual pages render without warnings", installed.manuals),
        ("menu entry, icon and AppStream file name each other", installed.entry),
        ("started as the menu entry says, the window has the theme's icon", installed.start),
    ]
    passed = failed = 0
    try:
        for name, action in steps:
            try:
                action()
            except Exception as error:  # noqa: BLE001 - any failure ends the check
                failed = 1
                print(f"FAIL {name}: {error}", flush=True)
                break
            passed += 1
            print(f"ok   {name}", flush=True)
    finally:
        installed.close()
    print(f"e2e_install: {passed} passed, {failed} failed, {len(steps) - passed - failed} skipped")
    return failed


if __name__ == "__main__":
    sys.exit(main())
