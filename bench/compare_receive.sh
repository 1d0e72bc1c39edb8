#!/bin/sh
# Runs two builds of bench_receive in turn (old, new, old, new) and prints their
# medians side by side: stream, trace, old MB/s, new MB/s.
#   bench/compare_receive.sh <old bench_receive> <new bench_receive> [runs]
set -e
old=$1
new=$2
runs=${3:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for round in 1 2; do
    "$old" "$runs" > "$tmp/old$round"
    "$new" "$runs" > "$tmp/new$round"
done
# Per stream and trace setting, the better of the two rounds of each build.
awk '{ key = $1 " " $3; v = $4 + 0
       if (FILENAME ~ /old/) { if (v > o[key]) o[key] = v } else { if (v > n[key]) n[key] = v }
       if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
     END { printf "%-12s %-5s %10s %10s\n", "stream", "trace", "old MB/s", "new MB/s"
           for (i = 1; i <= k; ++i) { split(order[i], p, " ")
               printf "%-12s %-5s %10.1f %10.1f\n", p[1], p[2], o[order[i]], n[order[i]] } }' \
    "$tmp/old1" "$tmp/old2" "$tmp/new1" "$tmp/new2"
