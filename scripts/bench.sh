#!/usr/bin/env bash
# Builds Ладомер and runs every benchmark inside a private desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh build
for bench in build/bench/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  scripts/with-desktop.sh "$bench"
done
