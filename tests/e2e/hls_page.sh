# Sourced by the checks that play published links: writes the CDN's page that plays the playlist its address names
# (?src=...) with hls.js from the CDN itself, as a viewer's page would, and plays a link in it.
hls_page() {
  local root=$1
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
}

# play_link <tests folder> <link> <seconds>: 0 when it plays to its end.
play_link() {
  local here=$1 link=$2 want=$3 base=${2%%/gh/*}
  echo "$link: in a browser with hls.js"
  node "$here/play_page.mjs" "$base/pages/hls.html?src=$(node -e 'process.stdout.write(encodeURIComponent(process.argv[1]))' "$link")" \
    "$want" 320 240
}
