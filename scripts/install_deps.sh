#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# skipping the package manager entirely when everything is already there.
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libncurses-dev libtelnet-dev tmux telnet clang python3 dpkg-dev file binutils dosbox nasm)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
