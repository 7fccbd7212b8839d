// Plays a master playlist the way its viewers do: hls.js with its default settings in Debian's chromium
// (headless, driven by playwright-core), the files served from 127.0.0.1, the link shaped by the DevTools
// protocol's network emulation. Prints one line of what happened and, with --json, the figures as JSON.
// Passes (exit 0) when hls.js found the expected number of rungs, reported no error it did not recover from,
// and playback reached the end at the expected duration (within 0.5 s).
// Usage: node play_ladder.mjs <folder> <master file> <expected seconds> <rungs> [options]
//   --link <kbit/s>:<latency ms>   the link from the start (none: loopback as it is)
//   --drop-at-half <kbit/s>        the link falls to this rate once half the video has played; hls.js must have
//                                  climbed above the lowest rung by then, come down after it, and play to the end
//   --first-frame                  stop once the first frame is shown; its time from loadSource is the figure
//   --top                          stop once the top rung plays; the time until then is the figure
//   --rate <x>                     play that much faster than real time (1 when not given)
//   --buffer <s>                   hls.js holds at most this many seconds ahead (by default it holds 30 s, or as
//                                  much as 60 MB is, which can be a whole short video: nothing left to switch for)
//   --json                         print the figures as one line of JSON
import { finishCheck, launchChromium, servePlayer } from './browser.mjs';

const args = process.argv.slice(2);
const [folder, master, expectedSeconds, rungs] = args;
const option = (name) => {
  const at = args.indexOf(name);
  return at < 0 ? null : args[at + 1];
};
const link = option('--link');
const dropAtHalf = option('--drop-at-half');
const firstFrame = args.includes('--first-frame');
const untilTop = args.includes('--top');
const json = args.includes('--json');
const rate = Number(option('--rate') || 1);
const buffer = option('--buffer') ? Number(option('--buffer')) : null;
const { server, port } = await servePlayer(folder);

// kbit/s and ms as the DevTools protocol takes them (bytes per second).
const conditions = (kbps, latency) => ({
  offline: false, latency, downloadThroughput: (kbps * 1000) / 8, uploadThroughput: (kbps * 1000) / 8,
});

const browser = await launchChromium();
let failure = null;
let result = null;
try {
  const context = await browser.newContext();
  const tab = await context.newPage();
  const cdp = await context.newCDPSession(tab);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await tab.goto(`http://127.0.0.1:${port}/`);
  if (link) {
    const [kbps, latency] = link.split(':').map(Number);
    await cdp.send('Network.emulateNetworkConditions', conditions(kbps, latency));
  }
  // The drop is made from here when the page says half has played.
  await tab.exposeFunction('halfPlayed', async () => {
    if (dropAtHalf) await cdp.send('Network.emulateNetworkConditions', conditions(Number(dropAtHalf), 150));
  });
  result = await tab.evaluate(async ({ src, stopAtFirstFrame, stopAtTop, playRate, ahead }) => {
    if (!window.Hls || !Hls.isSupported()) return { unsupported: true };
    const video = document.getElementById('v');
    const hls = new Hls(ahead === null ? {} : { maxBufferLength: ahead, maxMaxBufferLength: ahead });
    const errors = [];
    const recovered = [];
    const switches = [];
    let levels = 0;
    let half = false;
    let firstFrameMs = null;
    let topMs = null;
    let levelAtHalf = null;
    const began = performance.now();
    hls.on(Hls.Events.ERROR, (_, data) => {
      const text = `${data.type}/${data.details}${data.fatal ? ' (fatal)' : ''}`;
      (data.fatal ? errors : recovered).push(text);
    });
    hls.on(Hls.Events.MANIFEST_PARSED, (_, data) => {
      levels = data.levels.length;
      video.playbackRate = playRate;
      video.play();
    });
    const done = new Promise((resolve) => {
      hls.on(Hls.Events.LEVEL_SWITCHED, (_, data) => {
        switches.push({ level: data.level, at: video.currentTime });
      });
      hls.on(Hls.Events.FRAG_CHANGED, (_, data) => {
        if (topMs === null && levels > 0 && data.frag.level === levels - 1) {
          topMs = performance.now() - began;
          if (stopAtTop) resolve('top');
        }
      });
      video.requestVideoFrameCallback(() => {
        firstFrameMs = performance.now() - began;
        if (stopAtFirstFrame) resolve('first frame');
      });
      video.addEventListener('timeupdate', () => {
        if (!half && video.duration && video.currentTime >= video.duration / 2) {
          half = true;
          levelAtHalf = hls.currentLevel;  // the rung playing now
          window.halfPlayed();
        }
      });
      video.addEventListener('ended', () => resolve('ended'));
      hls.on(Hls.Events.ERROR, (_, data) => { if (data.fatal) resolve('fatal'); });
      setTimeout(() => resolve('timeout'), 150000);
    });
    hls.loadSource(src);
    hls.attachMedia(video);
    const how = await done;
    return { how, errors, recovered, switches, levels, firstFrameMs, topMs, levelAtHalf,
             duration: video.duration, currentTime: video.currentTime, endLevel: hls.currentLevel };
  }, { src: `/media/${encodeURIComponent(master)}`, stopAtFirstFrame: firstFrame, stopAtTop: untilTop, playRate: rate,
       ahead: buffer });
  if (result.unsupported) {
    failure = 'this chromium cannot play H.264 through Media Source Extensions';
  } else {
    const levelsSeen = [...new Set(result.switches.map((s) => s.level))].join(',');
    console.log(`  browser: ${result.how}, ${result.levels} rungs, played rungs ${levelsSeen || 'none'}, ` +
                `first frame ${result.firstFrameMs === null ? '-' : (result.firstFrameMs / 1000).toFixed(2) + ' s'}, ` +
                `top rung ${result.topMs === null ? '-' : (result.topMs / 1000).toFixed(2) + ' s'}, ` +
                `errors: ${result.errors.join(', ') || 'none'}, recovered: ${result.recovered.join(', ') || 'none'}`);
    if (json) console.log(JSON.stringify(result));
    if (result.errors.length) failure = `hls.js reported ${result.errors.join(', ')}`;
    else if (result.levels !== Number(rungs)) failure = `${result.levels} rungs, not ${rungs}`;
    else if (firstFrame) { if (result.how !== 'first frame') failure = `no first frame (${result.how})`; }
    else if (untilTop) { if (result.how !== 'top') failure = `the top rung never played (${result.how})`; }
    else if (result.how !== 'ended') failure = `playback did not reach the end (${result.how} at ${result.currentTime})`;
    else if (Math.abs(result.duration - Number(expectedSeconds)) > 0.5) failure = `duration ${result.duration}`;
    else if (dropAtHalf && !(result.levelAtHalf > 0)) failure = `still on rung ${result.levelAtHalf} at half way`;
    else if (dropAtHalf && !result.switches.some((s) => s.at >= result.duration / 2 && s.level < result.levelAtHalf))
      failure = 'the rung did not come down when the link fell';
  }
} catch (e) {
  failure = String(e);
}
await finishCheck(browser, server, failure);
