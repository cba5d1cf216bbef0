#!/bin/sh
# Peak memory of wavelory-cli converting a movie that inflates to a 1 GB tag,
# against the same sound in a tiny movie, in the same session. Usage:
#   bench/peak-memory.sh [BUILD_DIR]      (default: build)
# Needs the targets wavelory-cli and peak_memory_inputs, and GNU time.
set -eu

build=${1:-build}
cli="$build/cli/wavelory-cli"
inputs="$build/bench/peak_memory_inputs"
for program in "$cli" "$inputs" /usr/bin/time; do
    [ -x "$program" ] || { echo "peak-memory.sh: $program is missing" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$inputs" "$work"

# Maximum resident set size, in kB, of converting $1.swf to MP3; stops when
# it does not make $1.mp3.
peak()
{
    if ! /usr/bin/time -v -o "$work/time.txt" "$cli" convert "$work/$1.swf" >/dev/null ||
        [ ! -s "$work/$1.mp3" ]; then
        echo "peak-memory.sh: $1.swf did not convert" >&2
        exit 1
    fi
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt"
}

tiny=$(peak tiny)
inflating=$(peak inflating)
echo "tiny movie:              $tiny kB"
echo "movie inflating to 1 GB: $inflating kB"
echo "difference:              $((inflating - tiny)) kB"
