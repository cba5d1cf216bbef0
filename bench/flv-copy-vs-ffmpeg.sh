#!/bin/sh
# Whole-program time of copying the MP3 track of a ten-minute, ~80 MB video:
# `wavelory-cli convert --to mp3` (the track copied frame by frame, its
# record counted from the frame headers) against
# `ffmpeg -i video.flv -vn -c:a copy out.mp3`, timed by hyperfine in the same
# session on the same file (in the page cache after the warm-up runs). The
# video is made by ffmpeg in a temporary folder: 640x360 FLV video (H.263)
# at 24 frames a second and 900 kbit/s, with 128 kbit/s MP3, 44.1 kHz
# stereo. Checks that the MP3 written holds the track's frames byte for
# byte, as ffmpeg copies them without its own tags. Usage:
#   bench/flv-copy-vs-ffmpeg.sh [BUILD_DIR] [RUNS]      (defaults: build, 10)
# Needs the target wavelory-cli, ffmpeg and hyperfine.
set -eu

build=${1:-build}
runs=${2:-10}
cli="$build/cli/wavelory-cli"
[ -x "$cli" ] || { echo "flv-copy-vs-ffmpeg.sh: $cli is missing" >&2; exit 2; }
for program in ffmpeg hyperfine; do
    command -v "$program" >/dev/null || {
        echo "flv-copy-vs-ffmpeg.sh: $program is missing (apt-get install $program)" >&2
        exit 2
    }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
video="$work/video.flv"

ffmpeg -v error -nostdin -f lavfi -i testsrc2=size=640x360:rate=24 \
    -f lavfi -i sine=frequency=440:sample_rate=44100 \
    -f lavfi -i sine=frequency=660:sample_rate=44100 \
    -filter_complex '[1:a][2:a]amerge=inputs=2[a]' -map 0:v -map '[a]' -t 600 \
    -c:v flv -b:v 900k -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 "$video"
echo "video: $(wc -c <"$video") bytes"

# The same bytes: the track's frames, as ffmpeg writes them without an ID3
# tag or an Info frame of its own.
"$cli" convert -q --to mp3 -o "$work/out" "$video"
ffmpeg -v error -nostdin -i "$video" -vn -c:a copy -write_xing 0 -id3v2_version 0 \
    -write_id3v1 0 "$work/frames.mp3"
same=no
cmp -s "$work/out/video.mp3" "$work/frames.mp3" && same=yes
echo "same frames as ffmpeg's copy: $same"
[ "$same" = yes ] || exit 1

hyperfine -N --warmup 2 --runs "$runs" --export-csv "$work/times.csv" \
    --prepare "rm -f $work/out/video.mp3 $work/ffmpeg.mp3" \
    -n wavelory-cli "$cli convert -q --to mp3 -o $work/out $video" \
    -n ffmpeg "ffmpeg -v error -nostdin -y -i $video -vn -c:a copy $work/ffmpeg.mp3"

# hyperfine's columns: command, mean, stddev, median, user, system, min, max.
awk -F, '$1 == "wavelory-cli" { wm = $4; wn = $7 } $1 == "ffmpeg" { fm = $4; fn = $7 }
    END { printf "wavelory-cli / ffmpeg: %.3f (medians), %.3f (fastest runs)\n", wm / fm, wn / fn }' \
    "$work/times.csv"
