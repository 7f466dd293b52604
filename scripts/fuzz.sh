#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for a bounded time from its
# seed corpus. Any finding (crash, sanitizer report, broken invariant, an input
# that takes over 10 s) fails.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLADOMER_FUZZ=ON -DLADOMER_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target fuzz_count fuzz_praise fuzz_stress fuzz_html

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in count praise stress html; do
  work=$(mktemp -d)
  cp tests/fuzz/corpus/"$target"/* "$work"/
  echo "== fuzz_$target: ${seconds}s"
  if ! "$dir"/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -artifact_prefix="$dir/fuzz_$target-" -print_final_stats=1 "$work" 2>"$dir/fuzz_$target.log"; then
    status=1
    tail -n 40 "$dir/fuzz_$target.log"
    echo "fuzz_$target: finding kept in $dir/fuzz_$target-*"
  fi
  grep -E '^stat::number_of_executed_units|^Done|^#[0-9]+.*DONE' "$dir/fuzz_$target.log" | tail -n 2 || true
  rm -rf "$work"
done
exit "$status"
