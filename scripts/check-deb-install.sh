#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Ладомер's Debian package (scripts/build-deb.sh) and installs it with apt
# into a clean Debian 12 (a minimal debootstrap in a temporary folder), then
# starts the installed program there, twice: without the recommended speech
# packages (it must show "установите Speech API" and run on), and with them (its
# main window must appear). The program inside draws on an X server of this
# machine. Then "apt purge" must leave no file of the package behind, and
# piuparts, given the same clean system, runs its own install and purge test.
# Run by hand as root; it needs Debian's mirror and takes a few minutes.
#
#   scripts/check-deb-install.sh [OUT_DIR]      (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-deb}

[ "$(id -u)" -eq 0 ] || { echo "check-deb-install: run as root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap
scripts/install-deps.sh test

scripts/build-deb.sh "$dir"
version=$(dpkg-parsechangelog -S Version)
deb="$dir/ladomer_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "check-deb-install: no package $deb" >&2; exit 1; }
echo "== package $deb"
dpkg-deb --field "$deb" Depends Recommends

root=$(mktemp -d /tmp/ladomer-bookworm.XXXXXX)
xvfb_pid=
cleanup() {
  local status=$?
  # Whatever still runs inside the chroot was started by this script.
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill "${proc#/proc/}" 2>/dev/null || true
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for mount in tmp/.X11-unix dev/pts dev proc; do
    mountpoint -q "$root/$mount" && umount -l "$root/$mount" || true
  done
  rm -rf --one-file-system "$root"
  rm -f "$root.tgz"
  exit "$status"
}
trap cleanup EXIT INT TERM

echo "== debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" >"$root.log" 2>&1 || { tail -n 30 "$root.log"; exit 1; }
rm -f "$root.log"
# The untouched system, for piuparts at the end.
tar -C "$root" -czf "$root.tgz" .
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp "$deb" "$root/tmp/ladomer.deb"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

# An X server of this machine, its socket shared into the chroot.
exec 3<> "$root/tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$root/tmp/display" ] && break; sleep 0.05; done
display=":$(head -n1 "$root/tmp/display")"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

# Starts the installed program inside the chroot, waits for its window with
# the given title and saves a picture of the screen. With "ошибка" first, the
# message box must come, and after its OK the main window.
wait_window() {
  local title=$1 pid=$2
  for _ in $(seq 200); do
    DISPLAY=$display xdotool search --name "^$title\$" 2>/dev/null | head -n 1 | grep . && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "check-deb-install: no window \"$title\"; the program said:" >&2
  cat "$root/tmp/ladomer.log" >&2
  return 1
}
start_installed() {
  local picture=$1 pid box geometry
  shift
  chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY="$display" \
    sh -c 'cd /tmp && exec ladomer' >"$root/tmp/ladomer.log" 2>&1 &
  pid=$!
  if [ "${1:-}" = "ошибка" ]; then
    box=$(wait_window "ошибка" "$pid")
    echo "message box \"ошибка\" shown"
    DISPLAY=$display import -window root "${picture%.png}-box.png" 2>/dev/null || true
    # No window manager here: the keyboard goes to the window under the pointer.
    eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$box")"
    DISPLAY=$display xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) sleep 0.2 key Return
  fi
  wait_window "ЛадомеР" "$pid" >/dev/null
  sleep 1
  DISPLAY=$display import -window root "$picture" 2>/dev/null || true
  if [ "${1:-}" != "ошибка" ] && DISPLAY=$display xdotool search --name "^ошибка\$" >/dev/null 2>&1; then
    echo "check-deb-install: \"ошибка\" shown although speech is installed" >&2
    return 1
  fi
  kill -0 "$pid" 2>/dev/null || { echo "check-deb-install: the program ended" >&2; return 1; }
  echo "main window \"ЛадомеР\" shown (screen saved to $picture)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

echo "== apt install ./ladomer.deb --no-install-recommends"
in_root apt-get install -y -q --no-install-recommends /tmp/ladomer.deb >"$root/tmp/apt.log" 2>&1 \
  || { tail -n 30 "$root/tmp/apt.log"; exit 1; }
grep -E '^(Setting up|Unpacking) ladomer' "$root/tmp/apt.log" | head -n 1
for program in ladomer ladomer-scan; do
  if in_root ldd /usr/bin/$program | grep 'not found'; then exit 1; fi
done
# The scanner needs no desktop: one line of Onegin, its stresses found.
scanned=$(printf 'Мой дядя самых честных правил,\n' | in_root ladomer-scan)
echo "ladomer-scan: $scanned" | head -n 1
grep -q -- '-/-/-/-/-' <<<"$scanned" || { echo "check-deb-install: ladomer-scan did not scan the line" >&2; exit 1; }
for file in /usr/share/man/man1/ladomer-scan.1.gz /usr/share/doc/ladomer/festvox-ru-NOTICE \
            /usr/share/applications/ladomer.desktop /usr/share/icons/hicolor/scalable/apps/ladomer.svg \
            /usr/share/icons/hicolor/48x48/apps/ladomer.png /usr/share/metainfo/io.github.ladomer.ladomer.metainfo.xml; do
  [ -f "$root$file" ] || { echo "check-deb-install: $file is not installed" >&2; exit 1; }
done
echo "== start without speech packages"
start_installed "$dir/deb-install-without-speech.png" "ошибка"

echo "== apt install ./ladomer.deb again, now with what it recommends"
in_root apt-get remove -y -q ladomer >"$root/tmp/apt.log" 2>&1 || { tail -n 30 "$root/tmp/apt.log"; exit 1; }
in_root apt-get install -y -q /tmp/ladomer.deb >"$root/tmp/apt.log" 2>&1 \
  || { tail -n 30 "$root/tmp/apt.log"; exit 1; }
speech=$(in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Version}\n' libspeechd2 \
  speech-dispatcher speech-dispatcher-espeak-ng fonts-liberation qt6-translations-l10n 2>&1 || true)
echo "$speech"
if grep -qv '^ii' <<<"$speech"; then echo "check-deb-install: recommends not installed" >&2; exit 1; fi
echo "== start with speech packages"
start_installed "$dir/deb-install-with-speech.png"

echo "== found in the software catalogue by its words, in English and Russian"
in_root apt-get install -y -q --no-install-recommends appstream >"$root/tmp/apt.log" 2>&1 \
  || { tail -n 30 "$root/tmp/apt.log"; exit 1; }
in_root appstreamcli refresh-cache --force >/dev/null 2>&1 || true
# The C locale reads the untranslated keywords, which hold both languages.
for search in "C syllable" "C poetry" "C слоги" "C ударение" "en syllable" "en poetry" "ru слоги" "ru ударение"; do
  read -r language word <<<"$search"
  in_root env LANGUAGE=$language appstreamcli search "$word" 2>/dev/null | grep -q 'io.github.ladomer.ladomer' \
    || { echo "check-deb-install: a search for \"$word\" (LANGUAGE=$language) misses Ладомер" >&2; exit 1; }
done
echo "appstreamcli search finds it by syllable and poetry (C, en) and by слоги and ударение (C, ru)"

echo "== apt purge ladomer"
in_root dpkg-query -L ladomer >"$root/tmp/files"
in_root apt-get purge -y -q ladomer >"$root/tmp/apt.log" 2>&1 || { tail -n 30 "$root/tmp/apt.log"; exit 1; }
if in_root dpkg-query -W -f='${db:Status-Abbrev}\n' ladomer 2>/dev/null | grep -q '^.[^n]'; then
  echo "check-deb-install: dpkg still knows ladomer after purge" >&2
  exit 1
fi
# Folders the package shared with others may stay; none of its files may.
left=$(while read -r file; do [ -e "$root$file" ] && [ ! -d "$root$file" ] && echo "$file"; done <"$root/tmp/files" || true)
[ -z "$left" ] || { echo "check-deb-install: left after purge:" >&2; echo "$left" >&2; exit 1; }
echo "purged: none of its $(grep -c . "$root/tmp/files") paths is left but shared folders"

echo "== piuparts (install and purge in the same clean Debian 12)"
piuparts --basetgz="$root.tgz" --distribution=bookworm --mirror="http://deb.debian.org/debian main" \
  --no-upgrade-test --warn-on-others "$deb" >"$dir/piuparts.log" 2>&1 \
  || { tail -n 40 "$dir/piuparts.log"; echo "check-deb-install: piuparts failed (log: $dir/piuparts.log)" >&2; exit 1; }
grep -m 1 "PASS: All tests" "$dir/piuparts.log"
echo "check-deb-install: the package installs on a clean Debian 12, the installed program starts, and purge leaves nothing"
