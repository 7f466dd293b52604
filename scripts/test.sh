#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Ладомер and runs the whole test suite twice:
# as the program ships, and built with AddressSanitizer and
# UndefinedBehaviorSanitizer; in between it builds the Debian package and
# checks it with lintian. Each test runs in a private desktop (X server,
# window manager, sound server) that scripts/with-desktop.sh starts and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh test
scripts/build.sh build
scripts/build.sh build-sanitize -DLADOMER_SANITIZE=ON

jobs=$(nproc)
ctest --test-dir build --output-on-failure --parallel "$jobs"

# The Debian package, built from a copy of the tree and checked by lintian.
scripts/build-deb.sh build-deb

# Every fuzz target under libFuzzer, briefly, with a fixed seed.
scripts/fuzz.sh --fixed

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"
