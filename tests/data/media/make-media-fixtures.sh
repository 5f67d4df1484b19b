#!/bin/sh
# Makes the small encoded audio files that the media tests read. The outputs
# are committed; run this again only to change them. Needs Debian's sox, lame
# and vorbis-tools (oggenc):
#   apt-get install sox lame vorbis-tools
# Tests check headers and decoded properties (rates, channels, lengths, levels,
# tags), never the encoders' exact bytes, so a newer encoder may be used.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Sources: a 440/660 Hz stereo pair, a mono 330 Hz tone and a plucked-string
# note, each with a short fade so that nothing starts with a click.
sox -n -r 44100 -b 16 -c 2 "$tmp/stereo44.wav" synth 0.6 sine 440 sine 660 gain -6 fade 0.01 0.6 0.01
sox -n -r 44100 -b 16 -c 1 "$tmp/mono44.wav" synth 0.4 sine 330 gain -6 fade 0.01 0.4 0.01
sox -n -r 22050 -b 16 -c 2 "$tmp/stereo22.wav" synth 0.5 pluck A2 gain -3
sox -n -r 44100 -b 16 -c 2 "$tmp/long44.wav" synth 1.6 sine 220 sine 330 gain -6 fade 0.01 1.6 0.01
sox -n -r 44100 -b 16 -c 1 "$tmp/mono44b.wav" synth 0.5 pluck E2 gain -3

# MP3: constant 64 kbit/s MPEG-1 stereo (no Xing frame, so every frame is
# audio), a variable bit-rate file, a mono file, an MPEG-2 file at 22050 Hz
# and one that begins with an ID3v2 tag.
# lame would lower the sample rate of low bit rates: --resample keeps it.
lame --quiet -t -b 64 --cbr --resample 44.1 "$tmp/stereo44.wav" cbr64-stereo-44k.mp3
lame --quiet -V 6 -t --resample 44.1 "$tmp/stereo44.wav" vbr-stereo-44k.mp3
lame --quiet -t -b 48 --cbr -m m --resample 44.1 "$tmp/mono44.wav" cbr48-mono-44k.mp3
lame --quiet -t -b 32 --cbr --resample 22.05 "$tmp/stereo22.wav" cbr32-stereo-22k.mp3
lame --quiet -t -b 64 --cbr -m m --resample 44.1 --id3v2-only --tt "Take" --ta "Band" "$tmp/mono44.wav" id3v2-mono-44k.mp3

# Ogg Vorbis: a stereo file with TITLE and ARTIST, a mono file with lower-case
# field names, a file with managed bit-rate limits (lower and upper differ),
# and a chained file of two logical bitstreams with different tags.
oggenc --quiet -q -1 -t "Song" -a "Band" -c "TITLESORT=Sorted" "$tmp/long44.wav" -o tagged-stereo-44k.ogg
oggenc --quiet -q -1 -c "title=Quiet" -c "artist=Solo" "$tmp/mono44.wav" -o mono-44k.ogg
oggenc --quiet --managed -b 64 -m 48 -M 96 "$tmp/stereo44.wav" -o managed-stereo-44k.ogg
oggenc --quiet -q -1 -t "First" -a "One" "$tmp/mono44.wav" -o "$tmp/a.ogg"
oggenc --quiet -q -1 -t "Second" -a "Two" "$tmp/mono44b.wav" -o "$tmp/b.ogg"
cat "$tmp/a.ogg" "$tmp/b.ogg" > chained-mono-44k.ogg

ls -l *.mp3 *.ogg
