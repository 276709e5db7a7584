#!/usr/bin/env bash
# Interleaved A/B runs of vocelle_bench builds, for figures on a busy machine:
#   bench/interleave.sh FILTER ROUNDS BENCH_A BENCH_B [...]
# e.g. bench/interleave.sh 'BM_Parakeet06B/audio_s:10/threads:8/q8:1/busy:0' 3 /tmp/bench-before build/bench/vocelle_bench
# Prints, per run, the load average at its start and the Parakeet counters.
set -euo pipefail
filter=$1; rounds=$2; shift 2
for round in $(seq 1 "$rounds"); do
  for bench in "$@"; do
    load=$(cut -d' ' -f1 /proc/loadavg)
    nice -n 19 "$bench" --benchmark_filter="$filter" --benchmark_min_time=2 2>/dev/null | grep '^BM_' |
      while read -r line; do
        name=$(echo "$line" | awk '{print $1}' | sed -E 's#/min_time.*##')
        counters=$(echo "$line" | grep -oE '(audio_s_per_s|cpu_ms_per_audio_s|encode_ms|joint_step_ms)=[0-9.k]+' | tr '\n' ' ')
        echo "round=$round $bench load=$load $name $counters"
      done
  done
done
