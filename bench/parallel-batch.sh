#!/bin/sh
# Whole-program time and peak memory of a batch on one worker against two,
# in the same session: 200 tiny movies, 200 small ones and 20 one-minute
# ADPCM movies, each to MP3 (see ParallelBatchInputs.cpp). Runs alternate (1, 2, 1, 2, ...) and the fastest of each is kept;
# the outputs of the two must be the same files with the same bytes. Usage:
#   bench/parallel-batch.sh [BUILD_DIR] [RUNS]      (defaults: build, 3)
# Needs the targets wavelory-cli and parallel_batch_inputs, and GNU time.
set -eu

build=${1:-build}
runs=${2:-3}
cli="$build/cli/wavelory-cli"
inputs="$build/bench/parallel_batch_inputs"
for program in "$cli" "$inputs" /usr/bin/time; do
    [ -x "$program" ] || { echo "parallel-batch.sh: $program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$inputs" "$work"

# Seconds that converting batch $1 on $2 workers takes, its outputs removed
# before; leaves the outputs' names and hashes in $work/$1-$2.sums and the
# peak resident set size (kB) in $work/$1-$2.peak.
run()
{
    rm -f "$work/$1"/*.mp3
    /usr/bin/time -f "%e %M" -o "$work/time.txt" \
        "$cli" convert --jobs "$2" "$work/$1" >/dev/null 2>&1 || {
        echo "parallel-batch.sh: the $1 batch failed on $2 workers" >&2
        exit 1
    }
    (cd "$work/$1" && sha256sum -- *.mp3) >"$work/$1-$2.sums"
    cut -d' ' -f2 "$work/time.txt" >"$work/$1-$2.peak"
    cut -d' ' -f1 "$work/time.txt"
}

fastest()
{
    printf '%s\n' "$@" | sort -g | head -n 1
}

for batch in tiny small adpcm; do
    one=
    two=
    i=0
    while [ "$i" -lt "$runs" ]; do
        one="$one $(run "$batch" 1)"
        two="$two $(run "$batch" 2)"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    best1=$(fastest $one)
    # shellcheck disable=SC2086
    best2=$(fastest $two)
    same=no
    cmp -s "$work/$batch-1.sums" "$work/$batch-2.sums" && same=yes
    printf '%-6s --jobs 1: %6.2f s %6d kB  --jobs 2: %6.2f s %6d kB  speed-up %.2f  same outputs: %s\n' \
        "$batch" "$best1" "$(cat "$work/$batch-1.peak")" "$best2" "$(cat "$work/$batch-2.peak")" \
        "$(awk "BEGIN { print $best1 / $best2 }")" "$same"
done
