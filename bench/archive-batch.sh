#!/bin/sh
# Whole-program time of 200 small movies (4 s of PCM each, the "small" batch
# of ParallelBatchInputs.cpp) converted to MP3 from a folder, against the
# same movies in one ZIP, stored and deflated, on one worker and on the
# default number. Runs alternate (folder, stored, deflated, folder, ...) and
# the fastest of each is kept, on the wall clock and in CPU time (user and
# system: on a busy machine the wall clock also counts waiting for a core);
# the ZIPs' outputs (in pack/) must be the folder's, name for name and byte
# for byte. Usage:
#   bench/archive-batch.sh [BUILD_DIR] [RUNS]      (defaults: build, 5)
# Needs the targets wavelory-cli and parallel_batch_inputs, and GNU time.
set -eu

build=${1:-build}
runs=${2:-5}
cli="$build/cli/wavelory-cli"
inputs="$build/bench/parallel_batch_inputs"
for program in "$cli" "$inputs" /usr/bin/time; do
    [ -x "$program" ] || { echo "archive-batch.sh: $program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$inputs" --archives "$work"

# Wall-clock and CPU seconds, joined by a slash, that converting source $1
# (small, stored or deflated) takes with the options $2 ("--jobs 1" or
# none), its outputs removed before; leaves the outputs' names and hashes in
# $work/$1-$3.sums, $3 naming the options.
run()
{
    case $1 in
    small)
        rm -f "$work/small"/*.mp3
        source="$work/small"
        outputs="$work/small"
        ;;
    *)
        rm -rf "$work/$1/pack"
        source="$work/$1/pack.zip"
        outputs="$work/$1/pack"
        ;;
    esac
    # shellcheck disable=SC2086
    /usr/bin/time -f "%e %U %S" -o "$work/time.txt" \
        "$cli" convert $2 "$source" >/dev/null 2>&1 || {
        echo "archive-batch.sh: converting $1 ($3) failed" >&2
        exit 1
    }
    (cd "$outputs" && sha256sum -- *.mp3) >"$work/$1-$3.sums"
    awk '{ print $1 "/" $2 + $3 }' "$work/time.txt"
}

# The fastest of the runs $2..., on the wall clock ($1 = 1) or in CPU time
# ($1 = 2).
fastest()
{
    field=$1
    shift
    printf '%s\n' "$@" | cut -d/ -f"$field" | sort -g | head -n 1
}

ratio()
{
    awk "BEGIN { printf \"%.3f\", $1 / $2 }"
}

for jobs in one default; do
    options=
    [ "$jobs" = one ] && options="--jobs 1"
    files=
    stored=
    deflated=
    i=0
    while [ "$i" -lt "$runs" ]; do
        files="$files $(run small "$options" "$jobs")"
        stored="$stored $(run stored "$options" "$jobs")"
        deflated="$deflated $(run deflated "$options" "$jobs")"
        i=$((i + 1))
    done
    same=yes
    for zip in stored deflated; do
        cmp -s "$work/small-$jobs.sums" "$work/$zip-$jobs.sums" || same=no
    done
    for field in 1 2; do
        # shellcheck disable=SC2086
        best_files=$(fastest "$field" $files)
        # shellcheck disable=SC2086
        best_stored=$(fastest "$field" $stored)
        # shellcheck disable=SC2086
        best_deflated=$(fastest "$field" $deflated)
        clock=wall
        [ "$field" = 2 ] && clock=CPU
        printf 'jobs %-7s %-4s  files: %5.2f s  stored ZIP: %5.2f s (%s)  deflated ZIP: %5.2f s (%s)  same outputs: %s\n' \
            "$jobs" "$clock" "$best_files" "$best_stored" "$(ratio "$best_stored" "$best_files")" \
            "$best_deflated" "$(ratio "$best_deflated" "$best_files")" "$same"
    done
done
