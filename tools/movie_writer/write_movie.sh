#!/usr/bin/env bash
# Writes a small Windows Media movie (ASF with WMV2 video) whose every frame
# is red in its top half and blue in its bottom half, optionally with a WMA
# tone track. Uses ffmpeg's lavfi sources and its WMV2/WMA encoders.
# WMV2 needs an even width. For the movie tests' refusals it also writes
# ASF files the game cannot show: a tone alone (--sound-only) or the picture
# in another ffmpeg video encoder (--codec mpeg4).
# usage: write_movie.sh OUT WIDTH HEIGHT FRAMES [FPS] [--audio] [--sound-only]
#                       [--codec ENCODER]
set -euo pipefail
out=$1 width=$2 height=$3 frames=$4
shift 4
fps=10 audio=0 video=1 codec=wmv2
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  fps=$1
  shift
fi
while [ $# -gt 0 ]; do
  case $1 in
    --audio) audio=1 ;;
    --sound-only) audio=1 video=0 ;;
    --codec) codec=${2:?--codec needs an encoder}; shift ;;
    *) echo "write_movie.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
top=$((height / 2))
bottom=$((height - top))
seconds=$(awk -v f="$frames" -v r="$fps" 'BEGIN { printf "%.3f", f / r }')
mkdir -p "$(dirname "$out")"
inputs=() maps=() filter=()
if [ "$video" = 1 ]; then
  inputs+=(-f lavfi -i "color=c=red:s=${width}x${top}:r=$fps:d=$seconds"
    -f lavfi -i "color=c=blue:s=${width}x${bottom}:r=$fps:d=$seconds")
  filter=(-filter_complex "[0:v][1:v]vstack[v]")
  maps+=(-map "[v]" -c:v "$codec" -frames:v "$frames")
fi
if [ "$audio" = 1 ]; then
  inputs+=(-f lavfi -i "sine=frequency=440:duration=$seconds")
  maps+=(-map "$((video * 2)):a" -c:a wmav2)
fi
ffmpeg -v error -nostdin -y "${inputs[@]}" "${filter[@]}" "${maps[@]}" -f asf "$out.part"
mv "$out.part" "$out"
