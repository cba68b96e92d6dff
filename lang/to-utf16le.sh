#!/bin/sh
# to-utf16le.sh SOURCE TARGET: writes the UTF-8 language file SOURCE as TARGET in UTF-16LE
# with a byte-order mark, the form the program folder ships. A UTF-8 byte-order mark at the
# start of SOURCE is dropped (it would become a second one). Fails, leaving no TARGET, when
# SOURCE is not valid UTF-8.
set -eu
source_file=$1
target_file=$2
partial="$target_file.partial"
if { printf '\377\376'; sed '1s/^\xEF\xBB\xBF//' "$source_file" | iconv -f UTF-8 -t UTF-16LE; } > "$partial"; then
  mv -f "$partial" "$target_file"
else
  rm -f "$partial"
  echo "to-utf16le.sh: $source_file is not valid UTF-8" >&2
  exit 1
fi
