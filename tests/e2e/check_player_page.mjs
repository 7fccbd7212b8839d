// The page a cut leaves beside its playlist, as a viewer meets it: served from one origin and embedded in a page of
// another (the <iframe> 复制播放代码 gives), in Debian's chromium. Checks that the poster shows before play, the video
// plays inline on phones, the quality menu lists 自动 and every rung, choosing the lowest makes hls.js fetch that
// rung, hovering the seek bar shows a preview from thumbs.vtt, and after a seek to the middle and a reload the page
// offers to resume there.
//   node check_player_page.mjs <folder> <rungs: "234P,432P,..." lowest first, as the menu names them>
//                              [--page <url of index.html>] [--only-origin]
// Without --page the folder is served on 127.0.0.1; with it (a bucket) the page is taken from there. The player's
// files the page loads from the CDN's npm path are answered from third_party/player, as the CDN would.
// --only-origin: every request of the player's frame must go to the page's own origin.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { finishCheck, launchChromium } from './browser.mjs';

const args = process.argv.slice(2);
const [folder, rungList] = args;
const option = (name) => { const i = args.indexOf(name); return i < 0 ? null : args[i + 1]; };
const onlyOrigin = args.includes('--only-origin');
const rungs = rungList.split(',');
const playerFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../third_party/player');
const types = { '.m3u8': 'application/vnd.apple.mpegurl', '.ts': 'video/mp2t', '.html': 'text/html; charset=utf-8',
                '.jpg': 'image/jpeg', '.vtt': 'text/vtt; charset=utf-8', '.js': 'text/javascript' };

function serve(handler) {
  const server = http.createServer(handler);
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
const media = await serve((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).slice(1) || 'index.html';
  const file = path.join(folder, name);
  if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.statusCode = 404; return res.end(); }
  res.setHeader('Content-Type', types[path.extname(file)] || 'application/octet-stream');
  res.setHeader('Access-Control-Allow-Origin', '*');
  fs.createReadStream(file).pipe(res);
});
const pageUrl = option('--page') || `http://127.0.0.1:${media.address().port}/index.html`;
// The embedding page: another origin (localhost is not 127.0.0.1), the page in a 16:9 iframe.
const host = await serve((req, res) => {
  res.setHeader('Content-Type', 'text/html; charset=utf-8');
  res.end(`<!doctype html><meta charset="utf-8"><body style="margin:0;width:960px">
<div style="position: relative; width: 100%; padding-top: 56.25%;"><iframe id="f" src="${pageUrl}"
style="position: absolute; top: 0; left: 0; width: 100%; height: 100%; border: 0;" allowfullscreen></iframe></div>`);
});

const browser = await launchChromium();
let failure = null;
const step = (text) => console.log(`  ${text}`);
try {
  const context = await browser.newContext({ viewport: { width: 960, height: 600 } });
  // The CDN's npm path, answered from the pinned copies.
  await context.route(/\/npm\/[^/]+@[^/]+\/dist\/([^/?]+)$/, (route) => {
    const name = route.request().url().match(/\/dist\/([^/?]+)$/)[1];
    const file = path.join(playerFolder, name);
    if (!fs.existsSync(file)) return route.fulfill({ status: 404 });
    route.fulfill({ status: 200, contentType: 'text/javascript', body: fs.readFileSync(file) });
  });
  const tab = await context.newPage();
  const requests = [];
  const errors = [];
  tab.on('request', (r) => requests.push({ url: r.url(), frame: r.frame() && r.frame().parentFrame() ? 'page' : 'host', at: Date.now() }));
  tab.on('pageerror', (e) => errors.push(String(e)));
  tab.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await tab.goto(`http://localhost:${host.address().port}/`);
  const frame = await (await tab.waitForSelector('#f')).contentFrame();
  await frame.waitForSelector('.art-video-player', { timeout: 20000 });

  // The poster, before anything plays.
  await frame.waitForFunction(() => {
    const p = document.querySelector('.art-poster');
    return p && getComputedStyle(p).backgroundImage.includes('poster.jpg');
  }, null, { timeout: 10000 });
  const posterLoaded = await frame.evaluate(() => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img.naturalWidth);
    img.onerror = () => resolve(0);
    img.src = 'poster.jpg';
  }));
  const paused = await frame.evaluate(() => document.querySelector('video').paused);
  step(`poster shown before play (${posterLoaded} px wide, paused: ${paused})`);
  if (!posterLoaded || !paused) throw new Error('no poster before play');
  // Inline on phones: iOS, older Android WebViews and WeChat's X5 each read their own attribute.
  const inline = await frame.$eval('video', (v) => ['playsinline', 'webkit-playsinline', 'x5-playsinline']
    .filter((a) => !v.hasAttribute(a)));
  if (inline.length) throw new Error(`the video lacks ${inline.join(', ')}`);

  // The quality menu: 自动 and every rung, highest first.
  await frame.waitForFunction((n) => document.querySelectorAll('.art-control-hls-quality .art-selector-item').length === n + 1,
                              rungs.length, { timeout: 20000 });
  const menu = await frame.$$eval('.art-control-hls-quality .art-selector-item', (items) => items.map((i) => i.textContent.trim()));
  step(`清晰度 menu: ${menu.join(' | ')}`);
  const wanted = [...rungs].reverse().concat(['自动']);
  if (JSON.stringify(menu) !== JSON.stringify(wanted)) throw new Error(`the menu lists ${menu}, not ${wanted}`);

  // Playing: the highest rung first, then the lowest chosen from the menu, and hls.js fetches the lowest's files.
  await frame.evaluate(() => { const v = document.querySelector('video'); v.muted = true; return v.play(); });
  const lowest = rungs[0], highest = rungs[rungs.length - 1];
  const choose = async (name) => {
    await frame.hover('.art-control-hls-quality');
    await frame.click(`.art-control-hls-quality .art-selector-item >> text="${name}"`);
  };
  if (rungs.length > 1) {
    await choose(highest);
    await frame.waitForFunction((h) => window.art === undefined || true, highest);
    await tab.waitForTimeout(1500);
    const clicked = Date.now();
    await choose(lowest);
    const rungFolder = lowest.toLowerCase().replace(/ .*/, '');
    const fetched = await (async () => {
      for (let i = 0; i < 100; i++) {
        const hit = requests.find((r) => r.at >= clicked && r.url.includes(`/${rungFolder}/`));
        if (hit) return hit.url;
        await tab.waitForTimeout(100);
      }
      return null;
    })();
    step(`chose ${lowest}: hls.js fetched ${fetched}`);
    if (!fetched) throw new Error(`choosing ${lowest} fetched nothing of ${rungFolder}/`);
  }

  // A preview over the middle of the seek bar.
  const bar = await frame.$('.art-progress');
  const box = await bar.boundingBox();
  await frame.hover('.art-video-player');
  await tab.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await tab.mouse.move(box.x + box.width / 2 + 2, box.y + box.height / 2);
  const preview = await frame.waitForFunction(() => {
    const t = document.querySelector('.art-control-thumbnails');
    if (!t || t.style.display === 'none' || !t.style.backgroundImage.includes('thumbs')) return null;
    return `${t.style.backgroundImage} at ${t.style.backgroundPosition}, ${t.style.width} x ${t.style.height}`;
  }, null, { timeout: 10000 }).then((h) => h.jsonValue());
  step(`seek preview: ${preview}`);

  // Resume: to the middle, playing, then the page again. In a page opened as itself: embedded in another site's
  // page, browsers that block that site's storage keep the position only while the page is open.
  const own = await context.newPage();
  own.on('request', (r) => requests.push({ url: r.url(), frame: 'page', at: Date.now() }));
  own.on('pageerror', (e) => errors.push(String(e)));
  await own.goto(pageUrl);
  await own.waitForSelector('.art-video-player', { timeout: 20000 });
  const middle = await own.evaluate(async () => {
    const v = document.querySelector('video');
    v.muted = true;
    await v.play();
    if (!(v.duration > 0)) await new Promise((resolve) => v.addEventListener('durationchange', resolve, { once: true }));
    v.currentTime = v.duration / 2;
    await new Promise((resolve) => v.addEventListener('seeked', resolve, { once: true }));
    await new Promise((resolve) => setTimeout(resolve, 1500));
    return v.currentTime;
  });
  await own.reload();
  const offer = await own.waitForFunction(() => {
    const layer = document.querySelector('.art-layer-auto-playback');
    return layer && getComputedStyle(layer).display !== 'none' && layer.textContent.includes('上次看到') ? layer.textContent : null;
  }, null, { timeout: 20000 }).then((h) => h.jsonValue());
  const [mm, ss] = offer.match(/(\d+):(\d+)/).slice(1).map(Number);
  step(`after a reload: "${offer.trim()}" (left at ${middle.toFixed(1)} s)`);
  if (Math.abs(mm * 60 + ss - middle) > 3) throw new Error(`offers ${mm}:${ss}, left at ${middle}`);
  await own.click('.art-auto-playback-jump');
  await own.waitForFunction((m) => document.querySelector('video').currentTime >= m - 3, middle, { timeout: 10000 });
  step('跳转播放 goes back there');

  const pageOrigin = new URL(pageUrl).origin;
  const elsewhere = requests.filter((r) => r.frame === 'page' && new URL(r.url).origin !== pageOrigin);
  step(`${requests.filter((r) => r.frame === 'page').length} requests of the page, ${elsewhere.length} to other hosts`);
  if (onlyOrigin && elsewhere.length) throw new Error(`the page asked other hosts: ${elsewhere.map((r) => r.url).join(', ')}`);
  const real = errors.filter((e) => !/favicon/.test(e));
  if (real.length) throw new Error(`the page reported ${real.join('; ')}`);
} catch (e) {
  failure = String(e && e.message || e);
}
host.close();
await finishCheck(browser, media, failure);
