#!/usr/bin/env bash
# Makes the two clips the video player plays, from ffmpeg's own generators
# (no outside content):
#   resources/KeMuVideo/intro_kemu.mp4  the intro: portrait 270x480, 30 fps, 4 s,
#                                       a little tune in stereo
#   tests/data/video/paisaje_16x9.mp4   the 16:9 test clip: 192x108, 10 fps, 2 s, a tone
#   tests/data/video/solo_sonido.mp4    an MP4 with sound and no picture, which the player refuses
# Both are H.264 (libx264, one thread, so the bytes come out the same on every
# run) with AAC sound, which FFmpeg's own decoders read. Needs the ffmpeg CLI.
#
#   tools/make_sample_videos.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Same bytes on every run: no encoder name, no dates, no threads racing.
global=(-hide_banner -loglevel error -y)
common=(-fflags +bitexact -map_metadata -1
        -c:v libx264 -preset medium -threads 1 -x264-params threads=1:sliced-threads=0
        -pix_fmt yuv420p -flags:v +bitexact
        -c:a aac -b:a 64k -flags:a +bitexact -ac 2 -ar 48000
        -movflags +faststart -shortest)

# A note (frequency in Hz) that sounds while floor(t * rate) % count == index.
note() { echo "$1*eq(mod(floor(t*$2),$3),$4)"; }

# A round disc of colour $1, $2 pixels across, at $3 fps for $4 s (a filter chain).
disc() {
  local r=$(($2 / 2))
  echo "color=c=$1:s=$2x$2:r=$3:d=$4,format=yuva420p,geq=lum='lum(X,Y)':cb='cb(X,Y)':cr='cr(X,Y)':a='if(lte(hypot(X-$r,Y-$r),$r),255,0)'"
}

# The intro: warm sky gradients drifting, a sun bobbing up and down, and a four-note
# tune (C E G C') whose notes each fade out; the right ear plays a fifth above.
tune="$(note 262 2 8 0)+$(note 330 2 8 1)+$(note 392 2 8 2)+$(note 523 2 8 3)+$(note 392 2 8 4)+$(note 330 2 8 5)+$(note 392 2 8 6)+$(note 262 2 8 7)"
fade="(1-mod(t*2,1))"
ffmpeg "${global[@]}" \
  -f lavfi -i "gradients=s=270x480:r=30:d=4:c0=0xffd27f:c1=0x7fc8ff:c2=0xff9fd0:nb_colors=3:speed=0.02:seed=7" \
  -f lavfi -i "aevalsrc='0.25*sin(2*PI*t*($tune))*$fade|0.2*sin(2*PI*t*1.5*($tune))*$fade':s=48000:d=4" \
  -filter_complex "$(disc 0xffe14d 80 30 4)[sun];[0:v][sun]overlay=x=95:y='190+60*sin(2*PI*t/2)',format=yuv420p[v]" \
  -map "[v]" -map 1:a "${common[@]}" -crf 30 -g 30 -r 30 -t 4 \
  "$root/resources/KeMuVideo/intro_kemu.mp4"

# The fixture: a green hill under a blue sky, a red ball crossing it in the
# picture's upper half (so a picture upside down shows), one tone.
ffmpeg "${global[@]}" \
  -f lavfi -i "gradients=s=192x108:r=10:d=2:c0=0x4f9fff:c1=0x5fd35f:speed=0.05:seed=3" \
  -f lavfi -i "aevalsrc='0.25*sin(2*PI*440*t)|0.25*sin(2*PI*660*t)':s=48000:d=2" \
  -filter_complex "$(disc 0xff5050 24 10 2)[ball];[0:v][ball]overlay=x='10+70*t':y=20,format=yuv420p[v]" \
  -map "[v]" -map 1:a "${common[@]}" -crf 28 -g 10 -r 10 -t 2 \
  "$root/tests/data/video/paisaje_16x9.mp4"

ffmpeg "${global[@]}" \
  -f lavfi -i "aevalsrc='0.25*sin(2*PI*440*t)':s=48000:d=0.5" \
  -fflags +bitexact -map_metadata -1 -c:a aac -b:a 32k -flags:a +bitexact "$root/tests/data/video/solo_sonido.mp4"

ls -l "$root/resources/KeMuVideo/intro_kemu.mp4" "$root/tests/data/video/"*.mp4
