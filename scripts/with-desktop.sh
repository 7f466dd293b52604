#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command inside a private desktop: an X server (Xvfb) with a window
# manager, a session bus with the accessibility bus, and a sound server whose
# only output is a null sink that tests can record. Everything started here is
# stopped again when the command ends, whatever its outcome.
#
#   scripts/with-desktop.sh COMMAND [ARGS...]
set -euo pipefail

workdir=$(mktemp -d "${TMPDIR:-/tmp}/ladomer-desktop.XXXXXX")
pids=()
# A speech service that the command autospawned runs detached from it, with its
# pid file and socket in the private runtime directory; it goes first, while
# its sound server is still there, and only if that pid is the service of
# this desktop (its socket path names the runtime directory).
stop_speech_service() {
  local pidfile="$workdir/runtime/speech-dispatcher/pid/speech-dispatcher.pid" pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile" 2>/dev/null) || return 0
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF -- "$workdir/runtime/" || return 0
  kill "$pid" 2>/dev/null || return 0
  # It can hang on SIGTERM while it speaks.
  for _ in $(seq 20); do
    # Gone, or a zombie that nothing here reaps.
    { [ -d "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; } || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}
cleanup() {
  local status=$?
  stop_speech_service
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -n "${PULSE_PID:-}" ] && kill "$PULSE_PID" 2>/dev/null || true
  rm -rf "$workdir"
  exit "$status"
}
trap cleanup EXIT INT TERM

# X server on the first free display number.
exec 3<> "$workdir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  sleep 0.05
done
[ -s "$workdir/display" ] || { echo "with-desktop: Xvfb did not start" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"

# Private runtime directory: the session bus, the sound server and the speech
# service put their sockets here, away from any real session.
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The speech client library would follow this to a service outside the desktop.
unset SPEECHD_ADDRESS
export HOME_FOR_TESTS="$workdir/home"
mkdir -p "$HOME_FOR_TESTS"

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# Sound server with a null sink as its default output.
if command -v pulseaudio >/dev/null 2>&1; then
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --system=false \
    -n --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=ladomer_null" \
    --load="module-always-sink" >"$workdir/pulse.log" 2>&1 &
  PULSE_PID=$!
  pids+=("$PULSE_PID")
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  pactl set-default-sink ladomer_null >/dev/null 2>&1 || true
fi

export LADOMER_DESKTOP_DIR="$workdir"
"$@"
