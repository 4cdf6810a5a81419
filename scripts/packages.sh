#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing the program needs.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev
  postgresql postgresql-client libpq-dev
  mdbtools-dev
  libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  poppler-utils
  xvfb xauth
  python3
  libreoffice-writer-nogui unzip
  liblnk-utils desktop-file-utils
  strace
  git clang-format clang-tidy
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "packages: all installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO="sudo"; else
    echo "packages: these packages are missing and you are not root: ${missing[*]}" >&2
    echo "packages: install them as root (apt-get install ${missing[*]}) and run this again." >&2
    exit 1
  fi
fi
echo "packages: installing ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
