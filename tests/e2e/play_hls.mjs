// Plays an HLS playlist the way its viewers do: hls.js in a browser (Debian's chromium, headless, driven by
// playwright-core), from a page served on 127.0.0.1. Passes (exit 0) when hls.js reports no error, the video's
// duration is within 0.5 s of the expected one, its size (as shown, after any rotation) is the expected one,
// playback reaches the end, and, when sound is expected, hls.js took sound into the browser's buffer (it drops
// sound it cannot play, leaving the video silent).
// hls.js also raises an error event when it has stepped over a gap between buffered ranges itself (the few
// hundredths of a second before a TS's first frame); those notices of a recovery are shown, not counted.
// Usage: node play_hls.mjs <folder> <playlist file or link> <expected seconds> <width> <height> [sound|silent] [rate]
// (rate: how much faster than real time to play; 1 when not given). A link (http...) is played from where it is,
// another origin than the page's.
// The npm packages come from the folder in TORVANE_NODE_MODULES (tools/setup.sh installs them there).
import { finishCheck, launchChromium, servePlayer } from './browser.mjs';

const [folder, playlist, expectedSeconds, width, height, sound = 'any', rate = '1'] = process.argv.slice(2);
const { server, port } = await servePlayer(folder);

const browser = await launchChromium();
let failure = null;
try {
  const tab = await browser.newPage();
  await tab.goto(`http://127.0.0.1:${port}/`);
  const result = await tab.evaluate(async ({ src, rate }) => {
    if (!window.Hls || !Hls.isSupported() ||
        !MediaSource.isTypeSupported('video/mp4; codecs="avc1.640015"')) return { unsupported: true };
    const video = document.getElementById('v');
    const hls = new Hls();
    const errors = [];
    let audioBytes = 0;
    hls.on(Hls.Events.BUFFER_APPENDING, (_, data) => {
      if (data.type === 'audio') audioBytes += data.data.byteLength;
    });
    const recovered = ['bufferSeekOverHole', 'bufferNudgeOnStall'];
    const notices = [];
    hls.on(Hls.Events.ERROR, (_, data) => {
      const text = `${data.type}/${data.details}${data.fatal ? ' (fatal)' : ''}`;
      (!data.fatal && recovered.includes(data.details) ? notices : errors).push(text);
    });
    const ended = new Promise((resolve) => {
      video.addEventListener('ended', () => resolve('ended'));
      hls.on(Hls.Events.ERROR, (_, data) => { if (data.fatal) resolve('fatal'); });
      setTimeout(() => resolve('timeout'), 90000);
    });
    hls.loadSource(src);
    hls.attachMedia(video);
    hls.on(Hls.Events.MANIFEST_PARSED, () => { video.playbackRate = rate; video.play(); });
    const how = await ended;
    return { how, errors, notices, duration: video.duration, width: video.videoWidth, height: video.videoHeight,
             currentTime: video.currentTime, audioBytes };
  }, { src: /^https?:/.test(playlist) ? playlist : `/media/${encodeURIComponent(playlist)}`, rate: Number(rate) });
  if (result.unsupported) {
    failure = 'this chromium cannot play H.264 through Media Source Extensions';
  } else {
    console.log(`  browser: ${result.how}, ${result.duration.toFixed(2)}s, ${result.width}x${result.height}, ` +
                `sound ${result.audioBytes} bytes, errors: ${result.errors.join(', ') || 'none'}, ` +
                `recovered: ${result.notices.join(', ') || 'none'}`);
    if (result.errors.length) failure = `hls.js reported ${result.errors.join(', ')}`;
    else if (result.how !== 'ended') failure = `playback did not reach the end (${result.how} at ${result.currentTime})`;
    else if (Math.abs(result.duration - Number(expectedSeconds)) > 0.5) failure = `duration ${result.duration}`;
    else if (result.width !== Number(width) || result.height !== Number(height)) failure = 'the video has another size';
    else if (sound === 'sound' && result.audioBytes === 0) failure = 'no sound reached the browser';
    else if (sound === 'silent' && result.audioBytes > 0) failure = 'sound where there is none';
  }
} catch (e) {
  failure = String(e);
}
await finishCheck(browser, server, failure);
