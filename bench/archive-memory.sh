#!/bin/sh
# Peak memory of wavelory-cli converting, on two workers, a ZIP of COUNT
# movies of about MB megabytes each (40 of 25 MB: 1 GB; see
# PeakMemoryInputs.cpp), against the same program on a ZIP of two 1 MB
# movies, its base. Each entry is read into an anonymous memory file that
# the conversion reads without mapping it, so the resident set size alone
# leaves it out: the script also samples, every 0.1 s, the resident set
# plus the sizes of the memory files the program holds open. Usage:
#   bench/archive-memory.sh [BUILD_DIR] [COUNT] [MB]      (defaults: build, 40, 25)
# Needs the targets wavelory-cli and peak_memory_inputs, and GNU time.
set -eu

build=${1:-build}
count=${2:-40}
megabytes=${3:-25}
cli="$build/cli/wavelory-cli"
inputs="$build/bench/peak_memory_inputs"
for program in "$cli" "$inputs" /usr/bin/time; do
    [ -x "$program" ] || { echo "archive-memory.sh: $program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/base" "$work/large"
"$inputs" --archive 2 1 "$work/base"
"$inputs" --archive "$count" "$megabytes" "$work/large"

# Kilobytes the memory files that process $1 holds open take: their pages
# held, not their sizes, as a walk gives back what it has read.
memory_files()
{
    find "/proc/$1/fd" -lname '/memfd:*' -exec stat -L -c '%b %B' {} + 2>/dev/null |
        awk '{ total += $1 * $2 } END { printf "%d\n", total / 1024 }'
}

# Converts $1/pack.zip, of $2 movies, on two workers; prints the wall-clock
# seconds, the peak resident set size, and the sampled peaks of the resident
# set plus the memory files and of the memory files alone (kB). Stops unless
# it makes $2 MP3 files.
measure()
{
    /usr/bin/time -f "%e %M" -o "$work/time.txt" \
        "$cli" convert --jobs 2 "$1/pack.zip" >/dev/null 2>&1 &
    timer=$!
    sampled=0
    files_peak=0
    while kill -0 "$timer" 2>/dev/null; do
        pid=$(cat "/proc/$timer/task/$timer/children" 2>/dev/null || true)
        pid=${pid%% *}
        if [ -n "$pid" ]; then
            rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null || true)
            files=$(memory_files "$pid")
            [ $((${rss:-0} + files)) -gt "$sampled" ] && sampled=$((${rss:-0} + files))
            [ "$files" -gt "$files_peak" ] && files_peak=$files
        fi
        sleep 0.1
    done
    wait "$timer" || { echo "archive-memory.sh: converting $1/pack.zip failed" >&2; exit 1; }
    made=$(find "$1/pack" -name '*.mp3' -size +0 | wc -l)
    [ "$made" -eq "$2" ] || {
        echo "archive-memory.sh: $1/pack.zip gave $made MP3 files of $2 movies" >&2
        exit 1
    }
    echo "$(cat "$work/time.txt") $sampled $files_peak"
}

# shellcheck disable=SC2046
set -- $(measure "$work/base" 2)
base=$2
archive_kb=$(($(stat -c %s "$work/large/pack.zip") / 1024))
entry_kb=$((megabytes * 1000000 / 1024))
# shellcheck disable=SC2046
set -- $(measure "$work/large" "$count")
echo "base, two 1 MB movies:      peak RSS $base kB"
echo "$count movies of $megabytes MB ($archive_kb kB): $1 s"
echo "  peak RSS                  $2 kB (base + $((($2 - base) * 100 / entry_kb)) % of an entry)"
echo "  RSS and memory files      $3 kB (base + $((($3 - base) * 100 / entry_kb)) % of an entry)"
echo "  memory files alone        $4 kB ($(($4 * 100 / entry_kb)) % of an entry)"
echo "base + 2 x entry:           $((base + 2 * entry_kb)) kB"
echo "base + 2 x bound:           $((base + 2 * 512 * 1024)) kB"
