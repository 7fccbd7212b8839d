// What the browser checks share: the npm packages of the build (TORVANE_NODE_MODULES, where tools/setup.sh
// installs them) and Debian's chromium, headless, as playwright-core drives it without a browser of its own.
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
