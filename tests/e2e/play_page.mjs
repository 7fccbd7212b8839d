// Plays the first <video> of a page to its end in a browser (Debian's chromium, headless, driven by
// playwright-core), as a viewer of the page would. Passes (exit 0) when it ends, lasts the expected seconds
// (within 0.5 s), shows the expected size, decoded sound, and the page raised no error.
// Usage: node play_page.mjs <url> <expected seconds> <width> <height> [rate]
import { finishCheck, launchChromium } from './browser.mjs';

const [url, expectedSeconds, width, height, rate = '4'] = process.argv.slice(2);

const browser = await launchChromium();
let failure = null;
try {
  const tab = await browser.newPage();
  const pageErrors = [];
  tab.on('pageerror', (e) => pageErrors.push(String(e)));
  await tab.goto(url);
  const result = await tab.evaluate(async (rate) => {
    const video = document.querySelector('video');
    if (!video) return { how: 'no video' };
    const ended = new Promise((resolve) => {
      video.addEventListener('ended', () => resolve('ended'));
      video.addEventListener('error', () => resolve('error'));
      setTimeout(() => resolve('timeout'), 90000);
    });
    await new Promise((resolve) => {
      if (video.readyState >= 1) resolve();
      else video.addEventListener('loadedmetadata', resolve);
      setTimeout(resolve, 30000);
    });
    video.muted = true;
    video.playbackRate = rate;
    video.play();
    const how = await ended;
    return { how, duration: video.duration, width: video.videoWidth, height: video.videoHeight,
             sound: video.webkitAudioDecodedByteCount, currentTime: video.currentTime };
  }, Number(rate));
  console.log(`  page: ${result.how}, ${Number(result.duration).toFixed(2)}s, ${result.width}x${result.height}, ` +
              `sound ${result.sound} bytes, errors: ${pageErrors.join(', ') || 'none'}`);
  if (pageErrors.length) failure = `the page raised ${pageErrors.join(', ')}`;
  else if (result.how !== 'ended') failure = `playback did not reach the end (${result.how} at ${result.currentTime})`;
  else if (Math.abs(result.duration - Number(expectedSeconds)) > 0.5) failure = `duration ${result.duration}`;
  else if (result.width !== Number(width) || result.height !== Number(height)) failure = 'the video has another size';
  else if (!(result.sound > 0)) failure = 'no sound was decoded';
} catch (e) {
  failure = String(e);
}
await finishCheck(browser, null, failure);
