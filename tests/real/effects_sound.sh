#!/usr/bin/env bash
# The game's sound recorded from a PulseAudio null sink under Xvfb, in a window of the given
# size. Level 1 on Easy is walked to its exit (three crumbles, two of them costing a life),
# its tally is read and then skipped with a fresh Z, and level 2 ends in a hole. Pictures of
# the lost life's red edge, the tally and the level after the skip are kept in the artefact
# folder, with the recording. Played twice: at the default volumes, where the music alone
# must stay near -20 dBFS, and with the music off, where a landing's click (the quietest
# effect) must peak at least 3 dB over the music's loud parts ducked by 7 dB, as the mixer
# ducks them under an effect. The mixer's limiter holds a loud sum under its ceiling (-0.26
# dBFS); the sound server's path after it may still push a stray sample or two of a loud
# stacked moment (a click, a crumble and a lost life over loud music) to full scale, but no
# more, and never the effects alone. The replays must come to their scores.
#   effects_sound.sh GAME_DIR ARTEFACT_DIR GRAB_SCREEN WIDTH HEIGHT
set -euo pipefail
source "$(dirname "$0")/lib.sh"
sized_test_arguments "$@"
for tool in pulseaudio parec sox bc; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d /tmp/vornic-effects-XXXXXX)
trap 'end_test "${xvfb_pid:-}" "${rec_pid:-}" "${pulse_pid:-}"' EXIT
rate=44100

# A private sound server with one null sink, whose monitor is recorded.
mkdir -p "$work/pulse"
export PULSE_RUNTIME_PATH=$work/pulse PULSE_SERVER=unix:$work/pulse/native PULSE_SINK=rec
HOME=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=rec rate=$rate" >"$work/pulse/log" 2>&1 &
pulse_pid=$!
for _ in $(seq 50); do pactl list short sinks 2>/dev/null | grep -q rec && break; sleep 0.1; done
game_audio=pulseaudio

start_xvfb "${size}x24"

# Seconds of sound recorded so far, read from the recording itself: on a loaded machine the
# recorder may start well after it was launched, and a clock on this side would then mark a
# later stretch of the recording than was meant.
since_start() { echo "scale=3; $(stat -c %s "$rec_file") / ($rate * 4)" | bc; }

# One game, recorded to $1.raw, with `Music = $2`; marks the seconds of the music heard alone.
play_recorded() {  # name music_volume
  copy_game "$game_dir"
  printf '[Graphics]\r\nWidth=%s\r\nHeight=%s\r\n[Audio]\r\nMaster = 50\r\nSound = 50\r\nMusic = %s\r\n' \
    "$width" "$height" "$2" >"$work/Files/Setup.ini"
  rm -rf "$work/Files/$VORNIC_GAME_FOLDER/replays"
  rec_file=$work/$1.raw
  parec -d rec.monitor --raw --format=s16le --rate=$rate --channels=2 --latency-msec=20 >"$rec_file" &
  rec_pid=$!
  start_game
  wait_for "Song started : music/title.ini" 120
  sleep 4  # the 2.5 s hold, then the title screen slides in
  hold z 0.3
  wait_for "Song started : music/stroll.ini" 30
  sleep 1
  alone_from=$(since_start)
  sleep 4
  alone_to=$(since_start)
  # Level 1 on Easy to its exit: the first crumble is free, the second and third cost a life.
  local step n=0
  for step in Up Left Up Right Up Up; do
    n=$((n + 1))
    [[ $n -eq 2 ]] && click_at=$(since_start)  # a landing that crumbles nothing
    hold "$step" 0.1
    sleep 0.1
    if [[ $n -eq 3 && $1 == mixed ]]; then "$grab_screen" "$artefacts/life-lost-$size.png"; fi
    sleep 0.3
  done
  hold z 0.1
  sleep 2.6  # the score has counted up
  [[ $1 == mixed ]] && "$grab_screen" "$artefacts/tally-$size.png"
  hold z 0.1  # a fresh press skips the rest
  sleep 0.3
  [[ $1 == mixed ]] && "$grab_screen" "$artefacts/tally-skipped-$size.png"
  skip_overview  # level 2's
  hold Right 0.1  # level 2: two steps right end in a hole
  sleep 0.4
  hold Right 0.1
  sleep 2.5
  kill "$rec_pid"
  wait "$rec_pid" 2>/dev/null || true
  rec_pid=
  focus_game
  type_held "Mu"
  press Return
  wait_for_count "Song started : music/title.ini" 2 30
  sleep 1
  leave_game
  check_replays 1
}

# sox's figure `what` ("Pk lev dB", "RMS lev dB") for $1.raw from second $2, $3 long.
figure() {  # name start length what
  sox -t raw -r $rate -e signed -b 16 -c 2 "$work/$1.raw" -n trim "$2" "$3" stats 2>&1 |
    awk -v what="$4" 'index($0, what) == 1 { print $(NF - 2) }'
}

play_recorded mixed 50
music_rms=$(figure mixed "$alone_from" "$(echo "$alone_to - $alone_from" | bc)" "RMS lev dB")
# The music's loud parts: the loudest tenth of its 50 ms windows.
windows=()
for ((k = 0; k < 70; k++)); do
  windows+=("$(figure mixed "$(echo "$alone_from + $k * 0.05" | bc)" 0.05 "Pk lev dB")")
done
music_loud=$(printf '%s\n' "${windows[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int(NR * 0.9)] }')
mixed_peak=$(figure mixed 0 1000 "Pk lev dB")
mixed_peaks=$(figure mixed 0 1000 "Pk count")
sox -t raw -r $rate -e signed -b 16 -c 2 "$work/mixed.raw" "$artefacts/effects-$size.wav"

play_recorded effects 0
effects_peak=$(figure effects "$alone_to" 1000 "Pk lev dB")
click_peak=$(figure effects "$click_at" 0.35 "Pk lev dB")
sox -t raw -r $rate -e signed -b 16 -c 2 "$work/effects.raw" "$artefacts/effects-alone-$size.wav"

echo "music alone: $music_rms dBFS RMS, loud parts peak $music_loud dBFS; a click peaks at $click_peak dBFS," \
  "all effects at $effects_peak dBFS; the whole mix at $mixed_peak dBFS"
duck=7  # Mixer::kDuckDecibels
awk -v rms="$music_rms" -v loud="$music_loud" -v click="$click_peak" -v fx="$effects_peak" -v peak="$mixed_peak" \
  -v peaks="$mixed_peaks" -v duck=$duck 'BEGIN {
  ok = 1
  if (rms < -24 || rms > -16) { print "the music is not at about -20 dBFS"; ok = 0 }
  if (click - (loud - duck) < 3) { print "a click does not stand clear of the ducked music"; ok = 0 }
  if (fx > -0.005 || (peak > -0.005 && peaks > 4)) { print "the sound clipped at full scale"; ok = 0 }
  exit ok ? 0 : 1
}'
echo "a click stands $(echo "$click_peak - ($music_loud - $duck)" | bc) dB over the ducked music's loud parts at $size"
