#!/usr/bin/env bash
# Times a full update as a user runs it: gt40318-sim and Ethernet_Update as processes of a release build on
# loopback, the largest firmware (0x51800 bytes, the flash from 0x8000 up to Bank 2), Bank 2 with 1024 BACnet
# points and Bank 1, everything read back, in the network conditions the simulator's options give. Prints the
# median of several runs per case.
#   bench/update-field.sh [--runs N] [--build DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
build=build/release
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: bench/update-field.sh [--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done
if [ "$build" = build/release ]; then
  cmake --preset release > /dev/null
  cmake --build "$build" --target gt40318-sim Ethernet_Update > /dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/MASTER" "$work/Plant/bin"
head -c $((0x51800)) /dev/urandom > "$work/MASTER/sim40318.sim"
head -c $((10240 + 48 * 1024)) /dev/urandom > "$work/Plant/bin/bank2.bin"
head -c 2048 /dev/urandom > "$work/Plant/bin/bank1.bin"
operation() {  # file start bank-type write-css css-address app-after
  printf '<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>'
  printf '<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>'
  printf '<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>%s</Ope_FileName>' "$1"
  printf '<Ope_Start_Address>%s</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>' "$2"
  printf '<Ope_Bank_Type>%s</Ope_Bank_Type><Ope_Read_Back>1</Ope_Read_Back><Ope_Write_CSS>%s</Ope_Write_CSS>' "$3" "$4"
  printf '<Ope_Address_CSS>%s</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>' "$5"
  printf '<Ope_GoToApp_After>%s</Ope_GoToApp_After></Operation>' "$6"
}
{
  printf '<Ethernet_Update><Version>1000</Version><Title>KP40318 Ethernet Update</Title>'
  printf '<IP_Address_Dev>127.0.0.1</IP_Address_Dev><Application_Port>10000</Application_Port>'
  printf '<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec><Address_Protection>0x78000</Address_Protection>'
  printf '<Protections><Protection>0x108</Protection><Protection>0x109</Protection></Protections><Operations>'
  operation "$work/MASTER/sim40318.sim" 0x8000 1 1 0x78100 0
  operation "$work/Plant/bin/bank2.bin" 0x59800 2 0 0x50100 0
  operation "$work/Plant/bin/bank1.bin" 0x68000 2 0 0x50100 1
  printf '</Operations></Ethernet_Update>'
} > "$work/Ethernet_Update.xml"

# One run: the simulator with the case's options, the updater against it; prints the updater's seconds.
run() {
  rm -f "$work/ports.txt"
  "$build/bin/gt40318-sim" --app-port 0 --boot-port 0 --boot-port-sec 0 --ports-file "$work/ports.txt" \
    --restart-ms 100 --quiet "$@" &
  local sim=$!
  for _ in $(seq 500); do [ -s "$work/ports.txt" ] && break; sleep 0.01; done
  local start end code=0
  start=$(date +%s.%N)
  KP_UPDATE_JOB="$work/Ethernet_Update.xml" KP_UPDATE_PORTS="$(cat "$work/ports.txt")" QT_QPA_PLATFORM=offscreen \
    "$build/bin/Ethernet_Update" > "$work/out.txt" 2>&1 || code=$?
  end=$(date +%s.%N)
  kill "$sim"
  wait "$sim" || true
  if [ "$code" != 0 ]; then
    echo "the update failed ($*):" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ a[NR] = $1 } END { printf "%.2f", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

bench() {  # name, simulator options...
  local name=$1
  shift
  local times=()
  for i in $(seq "$runs"); do times+=("$(run --seed "$i" "$@")"); done
  printf '%-40s median %6s s   (runs: %s)\n' "$name" "$(printf '%s\n' "${times[@]}" | median)" "${times[*]}"
}

bench "lossless"
bench "5 % loss" --loss 5
bench "10 % loss" --loss 10
bench "20 % loss" --loss 20
bench "100 ms added on 30 % of datagrams" --delay 30 --delay-ms 100
bench "200 ms round trip" --delay 100 --delay-ms 100
