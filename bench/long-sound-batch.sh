#!/bin/sh
# Whether a batch keeps both cores busy to its end when its last source is a
# long sound: 100 small movies then, last in name order, ten minutes of
# 44.1 kHz stereo ADPCM, converted to MP3 with --jobs 2 while the process's
# CPU time (user and system, all threads, /proc/PID/stat) is sampled every
# half second; prints the timeline of cores busy. Then times --jobs 1
# against --jobs 2 on the long movie alone, alternating, fastest of RUNS
# each, and checks that both wrote the same bytes. Usage:
#   bench/long-sound-batch.sh [BUILD_DIR] [RUNS]      (defaults: build, 3)
# Needs the targets wavelory-cli and parallel_batch_inputs, and GNU time.
set -eu

build=${1:-build}
runs=${2:-3}
cli="$build/cli/wavelory-cli"
inputs="$build/bench/parallel_batch_inputs"
for program in "$cli" "$inputs" /usr/bin/time; do
    [ -x "$program" ] || { echo "long-sound-batch.sh: $program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$inputs" --long "$work"
ticks=$(getconf CLK_TCK)

# CPU ticks (user and system) that process $1 has used, all its threads.
cpu_ticks()
{
    # The command's name, in parentheses, may hold spaces: fields after it.
    sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'
}

now()
{
    date +%s.%N
}

echo "100 small movies and a ten-minute one (last), --jobs 2: cores busy every 0.5 s"
mkdir "$work/out"
start=$(now)
"$cli" convert -q --jobs 2 --output-dir "$work/out" "$work/mixed" >/dev/null 2>&1 &
pid=$!
last_time=$start
last_ticks=0
busy_total=0
samples=0
while kill -0 "$pid" 2>/dev/null; do
    sleep 0.5
    t=$(now)
    used=$(cpu_ticks "$pid") || true
    [ -n "$used" ] || break
    awk -v t="$t" -v s="$start" -v lt="$last_time" -v u="$used" -v lu="$last_ticks" -v hz="$ticks" \
        'BEGIN { cores = (u - lu) / hz / (t - lt); bar = "";
                 for (i = 0; i < cores * 20 - 0.5; ++i) bar = bar "#";
                 printf "%6.1f s  %4.2f  %s\n", t - s, cores, bar }'
    last_time=$t
    last_ticks=$used
done
wait "$pid" || { echo "long-sound-batch.sh: the batch failed" >&2; exit 1; }
end=$(now)
awk -v s="$start" -v e="$end" 'BEGIN { printf "whole batch: %.2f s\n", e - s }'
count=$(find "$work/out" -name '*.mp3' | wc -l)
echo "outputs: $count MP3 files"

# Seconds (wall, user, system) that converting the long movie alone on $1
# workers takes; leaves its output's hash in $work/long-$1.sum.
run()
{
    rm -rf "$work/long-out"
    mkdir "$work/long-out"
    /usr/bin/time -f "%e %U %S" -o "$work/time.txt" \
        "$cli" convert -q --jobs "$1" --output-dir "$work/long-out" "$work/long" >/dev/null 2>&1 || {
        echo "long-sound-batch.sh: the long movie failed on $1 workers" >&2
        exit 1
    }
    (cd "$work/long-out" && sha256sum -- *.mp3) >"$work/long-$1.sum"
    cat "$work/time.txt"
}

: >"$work/runs-1"
: >"$work/runs-2"
i=0
while [ "$i" -lt "$runs" ]; do
    run 1 >>"$work/runs-1"
    run 2 >>"$work/runs-2"
    i=$((i + 1))
done
best1=$(sort -g "$work/runs-1" | head -n 1)
best2=$(sort -g "$work/runs-2" | head -n 1)
same=no
cmp -s "$work/long-1.sum" "$work/long-2.sum" && same=yes
echo "the ten-minute movie alone, fastest of $runs (wall, user, system seconds):"
echo "  --jobs 1: $best1"
echo "  --jobs 2: $best2"
awk -v a="${best1%% *}" -v b="${best2%% *}" \
    'BEGIN { printf "  --jobs 2 over --jobs 1 (wall): %.3f\n", b / a }'
echo "  same output: $same"
