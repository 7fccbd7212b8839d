// P11page: the time from opening a video's page to its first frame on a slow link (2 Mb/s, 150 ms), as a viewer
// who presses play at once gets it: the page, the player's files, the playlists and the first segment, hls.js with
// its defaults. The page is served as the user's storage serves it: the video's folder at /v/ with its page moved
// onto the player at /torvane-player/<version>/ (gzip-compressed with Content-Encoding, as Torvane uploads it). Five
// runs, the cache off.
// Prints "P11page <median s> (<lowest>-<highest>)" and the player's size as served, and gzipped.
// Usage: node page_first_frame.mjs <video folder> <version>
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../tests/e2e/browser.mjs';

const [folder, version] = process.argv.slice(2);
const playerFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), '../third_party/player');
const types = { '.m3u8': 'application/vnd.apple.mpegurl', '.ts': 'video/mp2t', '.html': 'text/html; charset=utf-8',
                '.jpg': 'image/jpeg', '.vtt': 'text/vtt; charset=utf-8', '.js': 'text/javascript' };
// The page as the upload moves it: its player from the storage path, one folder up.
const page = fs.readFileSync(path.join(folder, 'index.html'), 'utf8')
  .replace(/https?:\/\/[^"]+\/npm\/[^"/]+@[^"/]+\/dist\//g, `../torvane-player/${version}/`);
if (!page.includes(`../torvane-player/${version}/artplayer.js`)) throw new Error('the page names no player');

const server = http.createServer((req, res) => {
  const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  let file = null;
  if (url === '/v/index.html') {
    res.setHeader('Content-Type', types['.html']);
    return res.end(page);
  }
  if (url.startsWith(`/torvane-player/${version}/`)) {
    file = path.join(playerFolder, path.basename(url));
    if (!fs.existsSync(file)) { res.statusCode = 404; return res.end(); }
    res.setHeader('Content-Type', types['.js']);
    res.setHeader('Content-Encoding', 'gzip');
    return res.end(zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  }
  if (url.startsWith('/v/')) file = path.join(folder, url.slice(3));
  if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.statusCode = 404; return res.end(); }
  res.setHeader('Content-Type', types[path.extname(file)] || 'application/octet-stream');
  res.setHeader('Content-Length', fs.statSync(file).size);
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const pageUrl = `http://127.0.0.1:${server.address().port}/v/index.html`;

const browser = await launchChromium();
const runs = [];
try {
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext();
    const tab = await context.newPage();
    const cdp = await context.newCDPSession(tab);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 150, downloadThroughput: 2000 * 1000 / 8, uploadThroughput: 2000 * 1000 / 8 });
    // Play is pressed as soon as there is a video to play; the first frame shown is the figure.
    await tab.addInitScript(() => {
      window.firstFrame = new Promise((resolve) => {
        const look = () => {
          const video = document.querySelector('video');
          if (!video) return setTimeout(look, 10);
          video.muted = true;
          video.play().catch(() => {});
          video.requestVideoFrameCallback(() => resolve(performance.now()));
        };
        look();
      });
    });
    await tab.goto(pageUrl);
    const ms = await tab.evaluate(() => Promise.race([window.firstFrame, new Promise((r) => setTimeout(() => r(null), 60000))]));
    runs.push(ms === null ? NaN : ms / 1000);
    await context.close();
  }
} finally {
  await Promise.race([browser.close().catch(() => {}), new Promise((r) => setTimeout(r, 10000))]);
  server.closeAllConnections();
  server.close();
}
const sorted = [...runs].sort((a, b) => a - b);
console.log(`P11page ${sorted[2].toFixed(2)} (${sorted[0].toFixed(2)}-${sorted[4].toFixed(2)})`);
let raw = 0, gz = 0;
for (const name of fs.readdirSync(playerFolder).filter((n) => n.endsWith('.js'))) {
  const bytes = fs.readFileSync(path.join(playerFolder, name));
  raw += bytes.length;
  gz += zlib.gzipSync(bytes, { level: 9 }).length;
}
console.log(`PlayerBytes ${raw} as uploaded, ${gz} gzipped; the page ${Buffer.byteLength(page)}`);
process.exit(0);
