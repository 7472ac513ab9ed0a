#!/usr/bin/env bash
# Checks that the asset generator reproduces every committed asset byte for byte: the
# committed tree is copied, every image and sound in the copy is removed, the generator
# makes them again, and each committed file must come back identical.
# The desktop icons of the installed game (COMMITTED_ICON_DIR) are checked the same way.
#   check_assets.sh ASSETGEN COMMITTED_FILES_DIR [COMMITTED_ICON_DIR]
set -euo pipefail
assetgen=$1
committed=$2
icons=${3:-}
work=$(mktemp -d /tmp/vornic-assets-XXXXXX)
trap 'rm -rf "$work"' EXIT

cp -r "$committed"/. "$work"/
find "$work" \( -name '*.png' -o -name '*.wav' -o -name '*.ogg' -o -path '*/music/*.ini' \) -delete
mkdir "$work/.icons"
"$assetgen" "$work" ${icons:+--icons "$work/.icons"} >/dev/null

status=0
count=0
while IFS= read -r -d '' file; do
  rel=${file#"$committed"/}
  count=$((count + 1))
  if ! cmp -s "$file" "$work/$rel"; then
    echo "not reproduced: $rel"
    status=1
  fi
done < <(find "$committed" -type f -print0)
if [[ -n "$icons" ]]; then
  for file in "$icons"/*.png; do
    count=$((count + 1))
    cmp -s "$file" "$work/.icons/$(basename "$file")" || { echo "not reproduced: $file"; status=1; }
  done
fi
echo "$count committed files checked"
exit $status
