#!/usr/bin/env bash
# Installs every Debian 12 package the build, the application and the tests need.
# Idempotent: returns at once when everything is already installed.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache mold pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libxkbcommon-dev libgl-dev
  qcoro-qt6-dev qt6-httpserver-dev qt6-websockets-dev qtkeychain-qt6-dev
  libsqlite3-dev libssl-dev libqrencode-dev qt6-pdf-dev libxlsxwriter-dev
  libquazip1-qt6-dev libminizip-dev libphonenumber-dev qt6-svg-dev qt6-multimedia-dev
  fonts-noto-core fonts-open-sans ca-certificates xvfb xauth unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
