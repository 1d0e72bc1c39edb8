#!/usr/bin/env bash
# Installs the Debian 12 packages Quenbo needs to build, test and run: as root it
# installs what is missing; otherwise it prints the apt-get line to run. With --test
# it adds what the package test needs (dpkg-dev, lintian, file, desktop-file-utils).
set -euo pipefail
packages=(cmake g++ make ninja-build pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libsimpleini-dev help2man
          fonts-ipafont-gothic qt6-translations-l10n xvfb xauth imagemagick)
[ "${1:-}" = --test ] && packages+=(dpkg-dev lintian file desktop-file-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
