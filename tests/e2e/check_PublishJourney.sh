#!/bin/bash
# Plays what the publish journey made, as its viewers would, from the CDN on loopback: each published link
# (publish-link*.txt) in a page of hls.js from the CDN, and the player the link window copied, served as a page.
set -uo pipefail
root=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
export TORVANE_NODE_MODULES=${TORVANE_NODE_MODULES:?the npm packages for the browser check}
fail=0
[ -f "$root/publish-link.txt" ] || { echo "no link was published"; exit 1; }
want=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$fixtures/clip.mp4")
for file in "$root"/publish-link*.txt; do
  link=$(cat "$file")
  base=${link%%/gh/*}
  mkdir -p "$root/cdn/pages"
  cat > "$root/cdn/pages/hls.html" <<'PAGE'
<!doctype html>
<meta charset="utf-8">
<video muted></video>
<script src="/npm/hls.js@1/dist/hls.min.js"></script>
<script>
  const hls = new Hls();
  hls.loadSource(new URLSearchParams(location.search).get('src'));
  hls.attachMedia(document.querySelector('video'));
</script>
PAGE
  echo "$link: in a browser with hls.js"
  node "$here/play_page.mjs" "$base/pages/hls.html?src=$(node -e 'process.stdout.write(encodeURIComponent(process.argv[1]))' "$link")" \
    "$want" 320 240 || fail=1
done
echo "the copied player, as a page"
node "$here/play_page.mjs" "$base/pages/player.html" "$want" 320 240 || fail=1
exit $fail
