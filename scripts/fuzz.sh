#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Мастерская «Ладомер»
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each from its seed corpus. Any
# finding (crash, sanitizer report, broken invariant, an input that takes over
# 10 s) fails, and the input is kept beside the build.
#   scripts/fuzz.sh SECONDS    explore: each target for SECONDS, with a new seed
#                              each time
#   scripts/fuzz.sh --fixed    the test suite's run: the same seed and a fixed
#                              number of inputs per target (about 20 s each), so
#                              the same tree always gives the same result
# Inputs that once found a fault stay in tests/fuzz/corpus/<target>/, so both
# modes try them first.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-20}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLADOMER_FUZZ=ON -DLADOMER_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target fuzz_count fuzz_praise fuzz_stress fuzz_html fuzz_lines

# Inputs per target in the fixed run; the targets differ a hundredfold in speed.
declare -A fixed_runs=([count]=2500000 [praise]=700000 [stress]=300000 [html]=30000 [lines]=100000)

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in count praise stress html lines; do
  work=$(mktemp -d)
  cp tests/fuzz/corpus/"$target"/* "$work"/
  if [ "$mode" = --fixed ]; then
    limit=(-seed=1 -runs="${fixed_runs[$target]}")
    echo "== fuzz_$target: ${fixed_runs[$target]} inputs, seed 1"
  else
    limit=(-max_total_time="$mode")
    echo "== fuzz_$target: ${mode}s"
  fi
  if ! "$dir"/tests/fuzz/fuzz_"$target" "${limit[@]}" -max_len=65536 -timeout=10 \
      -artifact_prefix="$dir/fuzz_$target-" -print_final_stats=1 "$work" 2>"$dir/fuzz_$target.log"; then
    status=1
    tail -n 40 "$dir/fuzz_$target.log"
    echo "fuzz_$target: finding kept in $dir/fuzz_$target-*"
  fi
  grep -E '^stat::number_of_executed_units|^Done|^#[0-9]+.*DONE' "$dir/fuzz_$target.log" | tail -n 2 || true
  rm -rf "$work"
done
exit "$status"
