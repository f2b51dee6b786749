#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need.
# Idempotent: returns at once when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev nlohmann-json3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libglib2.0-dev
  libcurl4-openssl-dev libssl-dev libsecret-1-dev libdbusmenu-glib-dev
  libx11-dev libxss-dev libxi-dev libxres-dev libxrandr-dev libxcb-res0-dev libxcb-screensaver0-dev libxcb-xinput-dev libxcb-randr0-dev
  libjpeg62-turbo-dev libbrotli-dev libarchive-dev libidn2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  nodejs npm
  xvfb xauth xdotool openbox x11-utils sqlite3
  webkit2gtk-driver dbus dbus-x11 gnome-keyring libsecret-tools
  chromium minisign xfce4-panel trayer iproute2 curl imagemagick pkexec dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Node 20 is preinstalled on these machines; only take Debian's when none is there.
if command -v node >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
