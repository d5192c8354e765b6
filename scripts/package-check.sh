#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root (dpkg -x), checks its contents and runs the installed
# command-line tool against a small configuration. Exits non-zero on the first problem.
#   bash scripts/package-check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --info "$deb" | grep -E "Package: kp40318|Depends:" >&2
dpkg -x "$deb" "$root"
for f in usr/bin/kp40318-configurator usr/bin/kp40318 usr/bin/Ethernet_Update usr/bin/gt40318-sim \
         usr/share/kp40318/LANGUAGE/Deutsch.lng usr/share/applications/kp40318-configurator.desktop \
         usr/share/icons/hicolor/scalable/apps/kp40318-configurator.svg usr/share/man/man1/kp40318.1 \
         usr/share/doc/kp40318/README.md; do
  [ -e "$root/$f" ] || { echo "package-check: $f is missing from the package" >&2; exit 1; }
done
export XDG_DATA_HOME="$root/home/.local/share"
"$root/usr/bin/kp40318" --version
project="$root/home/Plant"
mkdir -p "$project"
printf '<Par_Gen><BACnet_Master_Type>0</BACnet_Master_Type><KNX_ID_DEV>1.1.200</KNX_ID_DEV></Par_Gen>' \
  > "$project/ParGen.xml"
"$root/usr/bin/kp40318" validate "$project"
"$root/usr/bin/kp40318" compile "$project"
"$root/usr/bin/kp40318" inspect "$project/bin/bank1.bin" > /dev/null
"$root/usr/bin/kp40318" job "$project" --ip 127.0.0.1 --no-firmware
# Installed, the job goes to the per-user data folder, where the installed updater looks for it.
[ -f "$XDG_DATA_HOME/kp40318/Ethernet_Update.xml" ] || { echo "package-check: the job is not in the user folder" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen "$root/usr/bin/kp40318-configurator" --help | grep -q -- "--version"
echo "package-check: $(basename "$deb") installs and its command-line tool works"
