#!/usr/bin/env bash
# Puts the program in the desktop's menu: a freedesktop desktop entry that starts it in its own
# folder (where the blank contract form lies), with its icon.
#   scripts/desktop-entry.sh PROGRAM_FOLDER
# Writes into ${XDG_DATA_HOME:-~/.local/share}: applications/motavek.desktop and the icon.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dist="$(cd "$1" && pwd)"
data="${XDG_DATA_HOME:-$HOME/.local/share}"

for size in 16 32 48 64 128 256; do
  install -D -m 644 "$here/install/icons/motavek-$size.png" "$data/icons/hicolor/${size}x${size}/apps/motavek.png"
done

# A string value escapes the backslash; an Exec argument is quoted, with ", `, $ and \ escaped
# inside the quotes, and % doubled.
string_value() { printf '%s' "$1" | sed -e 's/\\/\\\\/g'; }
exec_arg() {
  local a
  a="$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' -e 's/`/\\`/g' -e 's/\$/\\$/g' -e 's/%/%%/g')"
  string_value "\"$a\""
}

mkdir -p "$data/applications"
entry="$data/applications/motavek.desktop"
tmp="$entry.part"
cat >"$tmp" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.0
Name=MOTAVEK
GenericName=Car rental contracts
GenericName[tr]=Araç kiralama sözleşmeleri
Comment=Rental contracts: enter, price, store and print
Comment[tr]=Kira sözleşmeleri: gir, fiyatla, sakla, yazdır
Exec=$(exec_arg "$dist/MOTAVEK")
Path=$(string_value "$dist")
Icon=motavek
Terminal=false
Categories=Office;Finance;
Keywords=rental;contract;car;kira;sözleşme;araç;
ENTRY
mv -f "$tmp" "$entry"
echo "desktop entry: $entry"
