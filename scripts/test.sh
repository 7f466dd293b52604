#!/usr/bin/env bash
# Installs what is missing, builds Ладомер and runs the whole test suite. Each
# test runs in a private desktop (X server, window manager, sound server) that
# scripts/with-desktop.sh starts and stops for it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
