// Checks a master playlist of 多码率输出 against its files with Debian's ffprobe: its form, each rung's VOD
// playlist and segments, that BANDWIDTH, AVERAGE-BANDWIDTH, CODECS, RESOLUTION and FRAME-RATE are true to the
// files, that the rungs are cut at the same times with a keyframe at the start of every segment, and that they
// cover the video. Prints what it finds; exits 1 on the first rung or rule that does not hold.
// Usage: node check_ladder.mjs <folder> <master file> <video name> <the MP4, for its duration> <rungs>
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [folder, masterFile, video, mp4, rungCount] = process.argv.slice(2);
const problems = [];
const fail = (what) => problems.push(what);
const probe = (args) => execFileSync('ffprobe', ['-v', 'error', ...args], { encoding: 'utf8' }).trim();
// A stream's fields as ffprobe names them.
const streamOf = (file, which, fields) => {
  const out = {};
  for (const line of probe(['-select_streams', which, '-show_entries', `stream=${fields}`, '-of', 'default=nw=1', file])
    .split('\n')) {
    const at = line.indexOf('=');
    if (at > 0 && !(line.slice(0, at) in out)) out[line.slice(0, at)] = line.slice(at + 1);
  }
  return out;
};
const lines = (file) => fs.readFileSync(file, 'utf8').split(/\r?\n/).filter((l) => l !== '');

const master = lines(path.join(folder, masterFile));
if (master[0] !== '#EXTM3U') fail('the master does not start with #EXTM3U');
if (!master.includes('#EXT-X-INDEPENDENT-SEGMENTS')) fail('no #EXT-X-INDEPENDENT-SEGMENTS');
const rungs = [];
for (let i = 0; i < master.length; ++i) {
  if (!master[i].startsWith('#EXT-X-STREAM-INF:')) continue;
  const attrs = {};
  for (const m of master[i].slice(18).matchAll(/([A-Z-]+)=("[^"]*"|[^,]*)/g)) attrs[m[1]] = m[2].replace(/"/g, '');
  rungs.push({ attrs, uri: master[i + 1] });
}
if (rungs.length !== Number(rungCount)) fail(`${rungs.length} rungs, not ${rungCount}`);
const want = Number(probe(['-show_entries', 'format=duration', '-of', 'csv=p=0', mp4]));
const profiles = { High: '64', Main: '4d', Baseline: '42', 'Constrained Baseline': '42' };
const cuts = [];
let lastBandwidth = 0;
for (const rung of rungs) {
  const { attrs, uri } = rung;
  console.log(`  ${uri}: ${JSON.stringify(attrs)}`);
  if (/^[a-z]+:|^\/|\.\./i.test(uri)) fail(`${uri} is not a path inside the folder`);
  for (const key of ['BANDWIDTH', 'AVERAGE-BANDWIDTH', 'CODECS', 'RESOLUTION', 'FRAME-RATE'])
    if (!(key in attrs)) fail(`${uri}: no ${key}`);
  if (Number(attrs.BANDWIDTH) < lastBandwidth) fail(`${uri}: not listed lowest first`);
  lastBandwidth = Number(attrs.BANDWIDTH);
  const dir = path.join(folder, path.dirname(uri));
  const list = lines(path.join(folder, uri));
  if (!list.includes('#EXT-X-PLAYLIST-TYPE:VOD')) fail(`${uri}: not marked VOD`);
  if (list[list.length - 1] !== '#EXT-X-ENDLIST') fail(`${uri}: no #EXT-X-ENDLIST`);
  const target = Number((list.find((l) => l.startsWith('#EXT-X-TARGETDURATION:')) || ':0').split(':')[1]);
  const segments = [];
  for (let i = 0; i < list.length; ++i) {
    if (!list[i].startsWith('#EXTINF:')) continue;
    const seconds = Number(list[i].slice(8).split(',')[0]);
    const name = list[i + 1];
    if (Math.round(seconds) > target) fail(`${uri}: EXTINF ${seconds} over target ${target}`);
    if (!new RegExp(`^${video.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\d{3}\\.ts$`).test(name)) fail(`${uri}: segment ${name}`);
    const file = path.join(dir, name);
    if (!fs.existsSync(file)) { fail(`${uri}: missing ${name}`); continue; }
    segments.push({ file, seconds, bytes: fs.statSync(file).size });
  }
  const total = segments.reduce((s, x) => s + x.seconds, 0);
  if (Math.abs(total - want) > 0.3) fail(`${uri}: ${total.toFixed(2)} s of ${want.toFixed(2)}`);
  const peak = Math.max(...segments.map((s) => Math.round((s.bytes * 8) / s.seconds)));
  const average = Math.round((segments.reduce((s, x) => s + x.bytes, 0) * 8) / total);
  if (Math.abs(peak - Number(attrs.BANDWIDTH)) > 1) fail(`${uri}: BANDWIDTH ${attrs.BANDWIDTH}, the files' peak ${peak}`);
  if (Math.abs(average - Number(attrs['AVERAGE-BANDWIDTH'])) > 1)
    fail(`${uri}: AVERAGE-BANDWIDTH ${attrs['AVERAGE-BANDWIDTH']}, the files' ${average}`);
  const v = streamOf(segments[0].file, 'v:0', 'codec_name,profile,level,width,height,r_frame_rate');
  const [codec, profile, level, width, height, rate] = [v.codec_name, v.profile, v.level, v.width, v.height, v.r_frame_rate];
  const a = streamOf(segments[0].file, 'a:0', 'codec_name,profile');
  const [audio, audioProfile] = [a.codec_name, a.profile];
  const [videoTag, audioTag] = attrs.CODECS.split(',');
  if (codec !== 'h264' || !videoTag.startsWith(`avc1.${profiles[profile]}`) ||
      parseInt(videoTag.slice(-2), 16) !== Number(level))
    fail(`${uri}: CODECS ${videoTag} for ${codec} ${profile} level ${level}`);
  if (Number(level) > 42) fail(`${uri}: level ${level} over 4.2`);
  if (audio === 'aac' && !(audioProfile === 'LC' && audioTag === 'mp4a.40.2')) fail(`${uri}: ${audioTag} for ${audio} ${audioProfile}`);
  if (attrs.RESOLUTION !== `${width}x${height}`) fail(`${uri}: RESOLUTION ${attrs.RESOLUTION}, the picture ${width}x${height}`);
  const [num, den] = rate.split('/').map(Number);
  if (Math.abs(num / den - Number(attrs['FRAME-RATE'])) > 0.01) fail(`${uri}: FRAME-RATE ${attrs['FRAME-RATE']}, ${rate}`);
  // Where each segment starts, and whether with a keyframe.
  const starts = segments.map((s) => {
    const [pts, flags] = probe(['-select_streams', 'v:0', '-show_entries', 'packet=pts_time,flags', '-read_intervals',
                                '%+#1', '-of', 'csv=p=0', s.file]).split('\n')[0].split(',');
    if (!flags.startsWith('K')) fail(`${uri}: ${path.basename(s.file)} does not start with a keyframe`);
    return Number(pts);
  });
  console.log(`    ${segments.length} segments starting at ${starts.map((s) => s.toFixed(2)).join(' ')}`);
  cuts.push(starts);
}
for (const starts of cuts.slice(1)) {
  if (starts.length !== cuts[0].length) { fail('the rungs have different numbers of segments'); break; }
  // The first segment starts at each rung's first frame; every later one at the same time in every rung.
  for (let i = 1; i < starts.length; ++i)
    if (Math.abs(starts[i] - cuts[0][i]) > 0.05) fail(`segment ${i} starts at ${starts[i]} and ${cuts[0][i]}`);
}
for (const p of problems) console.log(`  ${p}`);
process.exit(problems.length ? 1 : 0);
