#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Ладомер and runs every benchmark inside a private desktop, each in a
# process of its own. Exits non-zero if a benchmark fails to run; a missed goal
# is printed, not failed.
#   scripts/bench.sh [BENCH_NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh build
failed=()
if [ $# -gt 0 ]; then
  benches=("${@/#/build/bench/}")
else
  benches=(build/bench/bench_*)
fi
for bench in "${benches[@]}"; do
  # Only the benchmarks themselves, not the build's generated folders.
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  scripts/with-desktop.sh "$bench" || failed+=("$(basename "$bench")")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "bench: failed to run: ${failed[*]}" >&2
  exit 1
fi
