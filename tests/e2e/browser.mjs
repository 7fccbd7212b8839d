// What the browser checks share: the npm packages of the build (TORVANE_NODE_MODULES, where tools/setup.sh
// installs them) and Debian's chromium, headless, as playwright-core drives it without a browser of its own.
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

export const require = createRequire(path.join(process.env.TORVANE_NODE_MODULES, 'node_modules', 'x.js'));

// Without the background networking flags chromium's connections are refused by this machine's closed network.
export function launchChromium() {
  const { chromium } = require('playwright-core');
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=no-user-gesture-required'],
  });
}

// The end of a check: the browser closed (or left to playwright's exit handler, which kills it, when closing takes
// longer than ten seconds), the page server's connections cut, and the process ended with the verdict. The process
// does not wait for its event loop to empty: ctest reads this check's output and waits for every holder of it, so a
// browser or a connection that lingers would hold the group until its timeout.
export async function finishCheck(browser, server, failure) {
  await Promise.race([browser.close().catch(() => {}), new Promise((r) => setTimeout(r, 10000))]);
  if (server) {
    server.closeAllConnections();
    server.close();
  }
  if (failure) console.log(`  browser playback failed: ${failure}`);
  process.exit(failure ? 1 : 0);
}

// A page on 127.0.0.1 with a <video id="v"> and hls.js (at /hls.js), and the files of `folder` under /media/ with
// the content types players expect; listening on a free port.
export async function servePlayer(folder) {
  const hlsScript = fs.readFileSync(require.resolve('hls.js/dist/hls.min.js'));
  const page = `<!doctype html><meta charset="utf-8"><video id="v" muted playsinline></video>
<script src="/hls.js"></script>`;
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (url === '/') return res.end(page);
    if (url === '/hls.js') return res.end(hlsScript);
    if (url.startsWith('/media/')) {
      const file = path.join(folder, url.slice('/media/'.length));
      if (file.startsWith(folder) && fs.existsSync(file) && fs.statSync(file).isFile()) {
        res.setHeader('Content-Type', file.endsWith('.m3u8') ? 'application/vnd.apple.mpegurl' : 'video/mp2t');
        res.setHeader('Content-Length', fs.statSync(file).size);
        return fs.createReadStream(file).pipe(res);
      }
    }
    res.statusCode = 404;
    res.end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, port: server.address().port };
}
