#!/usr/bin/env bash
# Kills `kp40318 compile` and `kp40318 job` at random moments, over and over, and checks after each kill
# and after the next complete save that the bank files still belong together (the pair check of
# `kp40318 job`) and that no temporary file of the program stays behind.
#   bash scripts/kill-loop.sh [KP40318] [KILLS]     default build/bin/kp40318, 200 kills
# Two configurations take turns (40 BACnet points and 5), so a Bank 1 of one beside a Bank 2 of the other
# shows. Prints the figures; exits 1 when a mixed pair or a stale temporary file remains after a save.
set -euo pipefail
kp=$(realpath "${1:-build/bin/kp40318}")
kills=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/PROJECTS/Plant
program=$work/prog
mkdir -p "$project/bin" "$program/MASTER" "$work/A" "$work/B"

# A configuration with N enabled BACnet read rows.
configuration() {
  local dir=$1 rows=$2 i
  printf '<Par_Gen><BACnet_Master_Type>0</BACnet_Master_Type><KNX_ID_DEV>1.1.200</KNX_ID_DEV></Par_Gen>' \
    > "$dir/ParGen.xml"
  {
    printf '<BACnet_Master_Access><BACnet_Read>'
    for ((i = 0; i < rows; i++)); do
      printf '<row Enable="Y" IP_Address_Slave_ID="192.168.1.20" Object_Type="Analog Input" Instance="%d" ' "$i"
      printf 'Property="Present Value (85)" NumByte="4" Enable_Destination="N" Destination_Network="" '
      printf 'Destination_Length="" Destination_Address="" PollTime="" MaxError="" Position="%d" ' $((4 * i))
      printf 'StartBit="0" Mnemonic=""/>'
    done
    printf '</BACnet_Read><BACnet_Write/></BACnet_Master_Access>'
  } > "$dir/BACnet_Master_Access.xml"
}
configuration "$work/A" 40
configuration "$work/B" 5

job() { "$kp" job "$project" --ip 127.0.0.1 --program-dir "$program" --no-firmware > /dev/null 2>&1; }
temporaries() { find "$project/bin" "$program" -maxdepth 1 -name '.*.kp40318-*.tmp' | wc -l; }

"$kp" compile "$project" > /dev/null  # a first pair
# How long a compile takes here, so that the kills fall anywhere inside one.
start=$(date +%s%N)
for _ in 1 2 3 4 5; do "$kp" compile "$project" > /dev/null; done
span_us=$((($(date +%s%N) - start) / 5000))
[ "$span_us" -gt 0 ] || span_us=1000

killed=0 mixed_after_kill=0 left_after_kill=0 mixed_after_save=0 left_after_save=0
for ((k = 1; k <= kills; k++)); do
  if ((k % 2)); then cp "$work/A/"* "$project/"; else cp "$work/B/"* "$project/"; fi
  if ((k % 4 < 2)); then
    "$kp" compile "$project" > /dev/null 2>&1 &
  else
    "$kp" job "$project" --ip 127.0.0.1 --program-dir "$program" --no-firmware > /dev/null 2>&1 &
  fi
  pid=$!
  delay_us=$((RANDOM * 32768 + RANDOM))
  delay_us=$((delay_us % (span_us + span_us / 2)))
  sleep "$(printf '0.%06d' "$delay_us")"
  if kill -9 "$pid" 2> /dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2> /dev/null || true
  job || mixed_after_kill=$((mixed_after_kill + 1))
  left_after_kill=$((left_after_kill + $(temporaries)))
  # The next save: a complete compile, then a complete job.
  "$kp" compile "$project" > /dev/null
  job || mixed_after_save=$((mixed_after_save + 1))
  left_after_save=$((left_after_save + $(temporaries)))
done

echo "kill-loop: $kills runs, $killed killed while running (compile ~${span_us} us here)"
echo "kill-loop: right after a kill: $mixed_after_kill mixed pairs refused by the pair check, $left_after_kill temporary files left"
echo "kill-loop: after the next save: $mixed_after_save mixed pairs, $left_after_save temporary files"
[ "$mixed_after_save" -eq 0 ] && [ "$left_after_save" -eq 0 ]
