#!/usr/bin/env bash
# Installs the build tools and libraries a fresh Debian machine lacks. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libpoco-dev libpugixml-dev libboost-dev libboost-thread-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev python3
  locales  # locale sources: a test makes a comma-decimal locale from them with localedef
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
