#!/usr/bin/env bash
# Installs the packages that building and testing Zoral need (Debian 12, as root).
# Runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang lld libclang-rt-14-dev clang-format jq
  # The check that every file compiles on its own keeps its verdicts with it.
  ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev libicu-dev libboost-context-dev
  # The toolkit of the program's windows, and its vector images.
  qt6-base-dev qt6-svg-dev
  # The check of the program on a screen: an X server, a person's clicks, screenshots.
  xvfb xdotool x11-utils imagemagick libxcb1-dev libxcb-shm0-dev
  # A person's desktop session for the same check: a window manager, a compositor, a tray.
  openbox xcompmgr trayer
)

# One query for all of them: each query reads the package database anew, which takes a while.
declare -A installed=()
while read -r package status; do
  [[ $status == 'install ok installed' ]] && installed[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
  [[ -n ${installed[$package]:-} ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
