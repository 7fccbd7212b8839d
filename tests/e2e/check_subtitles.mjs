// The subtitles of a cut as a viewer meets them: the page beside the playlist served on 127.0.0.1, in Debian's
// chromium with hls.js. For every rendition the master declares, chosen from the page's 字幕 menu: its cues in
// video.textTracks are as many as the reference's (those starting before the video's end), each starts at the
// reference's start plus the first frame's time within 0.1 s and ends at its end (cut at the video's), and says the
// same text (markup aside); the default track is the Chinese one; a cue spanning a segment boundary is showing on
// both sides of it.
//   node check_subtitles.mjs <folder> <reference SRT, UTF-8> <the video's duration in seconds> <a boundary, s>
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { finishCheck, launchChromium } from './browser.mjs';

const [folder, referenceFile, durationText, boundaryText] = process.argv.slice(2);
const duration = Number(durationText), boundary = Number(boundaryText);
const playerFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../third_party/player');
const types = { '.m3u8': 'application/vnd.apple.mpegurl', '.ts': 'video/mp2t', '.html': 'text/html; charset=utf-8',
                '.jpg': 'image/jpeg', '.vtt': 'text/vtt; charset=utf-8', '.js': 'text/javascript' };
const step = (text) => console.log(`  ${text}`);

const plain = (text) => text.replace(/<[^>]*>/g, '').replace(/&lt;/g, '<').replace(/&gt;/g, '>')
  .replace(/&amp;/g, '&').replace(/\r\n/g, '\n').trim();
const seconds = (t) => { const [h, m, s] = t.replace(',', '.').split(':'); return (+h) * 3600 + (+m) * 60 + Number(s); };
const reference = fs.readFileSync(referenceFile, 'utf8').replace(/\r\n/g, '\n').split(/\n\n+/).map((block) => {
  const lines = block.trim().split('\n');
  const timing = lines.findIndex((l) => l.includes('-->'));
  if (timing < 0) return null;
  const [from, to] = lines[timing].split('-->').map((t) => seconds(t.trim()));
  return { start: from, end: Math.min(to, duration), text: plain(lines.slice(timing + 1).join('\n')) };
}).filter((c) => c && c.start < duration);

// The master's renditions, and what the files say of the mapping.
const master = fs.readFileSync(path.join(folder, 'playlist.m3u8'), 'utf8');
const renditions = [...master.matchAll(/^#EXT-X-MEDIA:TYPE=SUBTITLES,.*NAME="([^"]*)",LANGUAGE="([^"]*)",DEFAULT=(YES|NO),AUTOSELECT=YES,URI="([^"]*)"$/gm)]
  .map((m) => ({ name: m[1], language: m[2], isDefault: m[3] === 'YES', uri: m[4] }));
let failure = null;
if (!renditions.length) failure = 'the master declares no subtitles';
for (const r of renditions) {
  const list = fs.readFileSync(path.join(folder, r.uri), 'utf8');
  const vttName = list.split('\n').find((l) => l && !l.startsWith('#'));
  const vtt = fs.readFileSync(path.join(folder, vttName), 'utf8');
  const map = vtt.split('\n')[1];
  step(`${r.name} (${r.language}${r.isDefault ? ', default' : ''}): ${r.uri} -> ${vttName}, ${map}`);
  if (!/^#EXT-X-PLAYLIST-TYPE:VOD$/m.test(list) || !/^#EXT-X-ENDLIST$/m.test(list)) failure = `${r.uri} is no whole VOD playlist`;
}

const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).slice(1) || 'index.html';
  const file = path.join(folder, name);
  if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.statusCode = 404; return res.end(); }
  res.setHeader('Content-Type', types[path.extname(file)] || 'application/octet-stream');
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const browser = await launchChromium();
try {
  if (failure) throw new Error(failure);
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  await context.route(/\/npm\/[^/]+@[^/]+\/dist\/([^/?]+)$/, (route) => {
    const file = path.join(playerFolder, route.request().url().match(/\/dist\/([^/?]+)$/)[1]);
    if (!fs.existsSync(file)) return route.fulfill({ status: 404 });
    route.fulfill({ status: 200, contentType: 'text/javascript', body: fs.readFileSync(file) });
  });
  // The video's own source buffer, for the first frame's time as the browser has it.
  await context.addInitScript(() => {
    window.torvaneBuffers = [];
    const add = MediaSource.prototype.addSourceBuffer;
    MediaSource.prototype.addSourceBuffer = function (type) {
      const buffer = add.call(this, type);
      window.torvaneBuffers.push({ type, buffer });
      return buffer;
    };
  });
  const tab = await context.newPage();
  const errors = [];
  tab.on('pageerror', (e) => errors.push(String(e)));
  await tab.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  await tab.waitForSelector('.art-video-player', { timeout: 20000 });
  await tab.waitForFunction((n) => document.querySelectorAll('.art-control-torvane-subtitles .art-selector-item').length === n + 1,
                            renditions.length, { timeout: 20000 });
  const menu = await tab.$$eval('.art-control-torvane-subtitles .art-selector-item', (items) => items.map((i) => i.textContent.trim()));
  step(`字幕 menu: ${menu.join(' | ')}`);
  const wanted = renditions.map((r) => r.name).concat(['关闭']);
  if (JSON.stringify(menu) !== JSON.stringify(wanted)) throw new Error(`the menu lists ${menu}, not ${wanted}`);
  await tab.evaluate(() => { const v = document.querySelector('video'); v.muted = true; return v.play(); });
  const firstFrame = await tab.waitForFunction(() => {
    const video = window.torvaneBuffers.find((b) => b.type.startsWith('video/'));
    return video && video.buffer.buffered.length ? video.buffer.buffered.start(0) : null;
  }, null, { timeout: 20000 }).then((h) => h.jsonValue());
  step(`first frame at ${firstFrame.toFixed(3)} s`);
  const showing = () => tab.evaluate(() => [...document.querySelector('video').textTracks]
    .filter((t) => t.mode === 'showing').map((t) => t.label));
  const defaultName = renditions.find((r) => r.isDefault).name;
  await tab.waitForFunction((name) => [...document.querySelector('video').textTracks]
    .some((t) => t.mode === 'showing' && t.label === name && t.cues && t.cues.length), defaultName, { timeout: 20000 })
    .catch(async () => { throw new Error(`the default track ${defaultName} is not showing (showing: ${await showing()})`); });
  step(`showing at first: ${await showing()}`);

  for (const r of renditions) {
    await tab.hover('.art-control-torvane-subtitles');
    await tab.click(`.art-control-torvane-subtitles .art-selector-item >> text="${r.name}"`);
    const cues = await tab.waitForFunction((name) => {
      const track = [...document.querySelector('video').textTracks].find((t) => t.label === name && t.mode === 'showing');
      if (!track || !track.cues || !track.cues.length) return null;
      return [...track.cues].map((c) => ({ start: c.startTime, end: c.endTime, text: c.text }));
    }, r.name, { timeout: 20000 }).then((h) => h.jsonValue());
    let worst = 0, worstAt = '';
    const problems = [];
    if (cues.length !== reference.length) problems.push(`${cues.length} cues, not ${reference.length}`);
    cues.forEach((c, i) => {
      const ref = reference[i];
      if (!ref) return;
      const off = Math.max(Math.abs(c.start - (ref.start + firstFrame)), Math.abs(c.end - (ref.end + firstFrame)));
      if (off > worst) [worst, worstAt] = [off, ` (cue ${i + 1}: ${c.start.toFixed(3)}-${c.end.toFixed(3)})`];
      if (off > 0.1) problems.push(`cue ${i + 1} at ${c.start.toFixed(3)}-${c.end.toFixed(3)}, not ${ref.start}-${ref.end} + ${firstFrame.toFixed(3)}`);
      if (plain(c.text) !== ref.text) problems.push(`cue ${i + 1} says ${JSON.stringify(plain(c.text))}, not ${JSON.stringify(ref.text)}`);
    });
    step(`${r.name}: ${cues.length} cues, starts and ends within ${(worst * 1000).toFixed(0)} ms of the reference's${worstAt}`);
    if (problems.length) throw new Error(`${r.name}: ${problems.join('; ')}`);
  }

  // The cue across the boundary: showing just before it and just after.
  await tab.hover('.art-control-torvane-subtitles');
  await tab.click(`.art-control-torvane-subtitles .art-selector-item >> text="${defaultName}"`);
  await tab.evaluate(() => document.querySelector('video').pause());
  const spanning = reference.find((c) => c.start < boundary && c.end > boundary);
  for (const at of [boundary - 0.3, boundary + 0.3]) {
    const active = await tab.evaluate(async ({ at, name }) => {
      const v = document.querySelector('video');
      v.currentTime = at;
      await new Promise((resolve) => v.addEventListener('seeked', resolve, { once: true }));
      await new Promise((resolve) => setTimeout(resolve, 300));
      const track = [...v.textTracks].find((t) => t.label === name);
      return [...(track.activeCues || [])].map((c) => c.text);
    }, { at: at + firstFrame, name: defaultName });
    step(`at ${at.toFixed(1)} s: ${JSON.stringify(active)}`);
    if (!active.some((t) => plain(t) === spanning.text)) throw new Error(`the cue across ${boundary} s is not showing at ${at} s`);
  }
  if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
} catch (e) {
  failure = e.message;
}
await finishCheck(browser, server, failure);
