#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# skipping the package manager entirely when everything is already there.
# lintian checks the Debian package; dos2unix is the unix2dos that
# `tolvar --check` tells the sysop to run, and its test runs it; groff makes
# the manual's text for the Windows zip. The Windows
# program is cross-built with mingw-w64 and tested under Wine; those two
# come without their recommendations (Wine's would bring a desktop's worth).
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libncurses-dev tmux telnet clang python3 dpkg-dev file binutils dosbox nasm lintian dos2unix groff-base)
lean_packages=(g++-mingw-w64-x86-64 wine64)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
lean_missing=()
for p in "${lean_packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || lean_missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ] || [ "${#lean_missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]} ${lean_missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        # A plain Debian has no sudo: then root has to do it.
        if ! command -v sudo >/dev/null; then
            echo "as root, run: apt-get install ${missing[*]} && apt-get install --no-install-recommends ${lean_missing[*]}" >&2
            exit 1
        fi
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    if [ "${#missing[@]}" -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
    fi
    if [ "${#lean_missing[@]}" -gt 0 ]; then
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${lean_missing[@]}"
    fi
fi
