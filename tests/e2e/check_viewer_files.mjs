// Checks what a cut leaves for viewers beside its playlist: poster.jpg (at most 1280 wide, even, not a black
// frame), thumbs.vtt (cues from 0 to the playlist's end with no gap, each #xywh inside its sheet's pixels, no cue
// past the tiles of the last sheet's padding) and index.html (its title and playlist). Debian's ffprobe and ffmpeg
// read the pictures.
// Usage: node check_viewer_files.mjs <folder> <playlist file> <title, or - for any>
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [folder, playlistFile, title] = process.argv.slice(2);
const problems = [];
const file = (name) => path.join(folder, name);
const size = (name) => {
  const out = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=width,height', '-of', 'csv=p=0',
                                       file(name)]).toString().trim();
  const [w, h] = out.split(',').map(Number);
  return { w, h };
};
const seconds = (t) => { const [h, m, s] = t.split(':'); return Number(h) * 3600 + Number(m) * 60 + Number(s); };

// The playlist's length: the top rung's when it is a master.
let playlist = fs.readFileSync(file(playlistFile), 'utf8');
const rung = playlist.split('\n').filter((l) => l && !l.startsWith('#')).pop();
if (playlist.includes('#EXT-X-STREAM-INF')) playlist = fs.readFileSync(file(rung), 'utf8');
const total = playlist.split('\n').filter((l) => l.startsWith('#EXTINF:'))
  .reduce((sum, l) => sum + Number(l.slice(8).split(',')[0]), 0);

for (const name of ['poster.jpg', 'thumbs.vtt', 'index.html', 'thumbs001.jpg'])
  if (!fs.existsSync(file(name))) problems.push(`${name} missing`);
if (fs.existsSync(file('thumbs.frames'))) problems.push('the tile list was left behind');

if (fs.existsSync(file('poster.jpg'))) {
  const { w, h } = size('poster.jpg');
  if (w > 1280 || w % 2 || h % 2) problems.push(`poster ${w}x${h}`);
  const log = execFileSync('sh', ['-c', `ffmpeg -v info -i "$0" -vf signalstats,metadata=print -f null - 2>&1`,
                                  file('poster.jpg')]).toString();
  const yavg = Number((log.match(/lavfi\.signalstats\.YAVG=([\d.]+)/) || [])[1]);
  const ymax = Number((log.match(/lavfi\.signalstats\.YMAX=([\d.]+)/) || [])[1]);
  console.log(`  poster ${w}x${h}, mean luma ${yavg}, brightest ${ymax}`);
  if (!(yavg > 20 && ymax > 40)) problems.push(`the poster is a black frame (mean luma ${yavg})`);
}

if (fs.existsSync(file('thumbs.vtt'))) {
  const vtt = fs.readFileSync(file('thumbs.vtt'), 'utf8');
  if (!vtt.startsWith('WEBVTT\n')) problems.push('thumbs.vtt does not start with WEBVTT');
  const cues = [...vtt.matchAll(/^(\d\d:\d\d:\d\d\.\d\d\d) --> (\d\d:\d\d:\d\d\.\d\d\d)\n(\S+)#xywh=(\d+),(\d+),(\d+),(\d+)$/gm)];
  const sheets = {};
  let at = 0;
  for (const [, from, to, sheet, x, y, w, h] of cues) {
    if (Math.abs(seconds(from) - at) > 0.0005) problems.push(`gap or overlap at ${from}`);
    at = seconds(to);
    if (!sheets[sheet]) {
      if (!fs.existsSync(file(sheet))) { problems.push(`${sheet} missing`); continue; }
      sheets[sheet] = size(sheet);
    }
    const s = sheets[sheet];
    if (Number(x) + Number(w) > s.w || Number(y) + Number(h) > s.h) problems.push(`${sheet}#xywh=${x},${y},${w},${h} outside ${s.w}x${s.h}`);
  }
  console.log(`  thumbs.vtt: ${cues.length} cues to ${at.toFixed(2)} s (playlist ${total.toFixed(2)} s), sheets ${Object.keys(sheets).join(' ')}`);
  if (!cues.length) problems.push('thumbs.vtt has no cue');
  if (Math.abs(at - total) > 0.1) problems.push(`the cues end at ${at}, the playlist at ${total}`);
}

if (fs.existsSync(file('index.html'))) {
  const html = fs.readFileSync(file('index.html'), 'utf8');
  const escaped = title.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;').replace(/'/g, '&#39;');
  if (title !== '-' && !html.includes(`<title>${escaped}</title>`)) problems.push('index.html has another title');
  if (!html.includes(`data-src="${playlistFile}"`)) problems.push('index.html names another playlist');
}

for (const p of problems) console.log(`  ${p}`);
process.exit(problems.length ? 1 : 0);
