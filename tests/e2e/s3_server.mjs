// The storage the upload tests go to: an S3 server (s3rver) on 127.0.0.1, its files under <tt>/s3, with two buckets:
// "media", whose CORS rule lets a page on any site play from it, and "bare", without one. It takes the key S3RVER.
//
// The tests steer it through files in <tt>: it writes its port to s3-port.txt and "running" or "stopped" to
// s3-state.txt; it stops when s3-control.txt says "stop" (every connection cut) and starts again on the same port
// when it says "start". Every upload it receives is counted in s3-puts.txt, and each is held s3-delay.txt
// milliseconds first (none when absent), so that a test can stop it in the middle of an upload.
import fs from 'node:fs';
import path from 'node:path';
import { require } from './browser.mjs';

const S3rver = require('s3rver');
const tt = process.argv[2];
const file = (name) => path.join(tt, name);
const cors = `<CORSConfiguration><CORSRule><AllowedOrigin>*</AllowedOrigin><AllowedMethod>GET</AllowedMethod>
<AllowedMethod>HEAD</AllowedMethod><AllowedHeader>*</AllowedHeader><ExposeHeader>Content-Length</ExposeHeader>
<MaxAgeSeconds>3600</MaxAgeSeconds></CORSRule></CORSConfiguration>`;

let puts = 0;
let port = 0;
let server = null;

function make() {
  const s3 = new S3rver({
    address: '127.0.0.1', port, silent: true, directory: file('s3'),
    configureBuckets: [{ name: 'media', configs: [cors] }, { name: 'bare', configs: [] }],
  });
  s3.middleware.unshift(async (ctx, next) => {
    if (ctx.method === 'PUT' || ctx.method === 'POST') {
      fs.writeFileSync(file('s3-puts.txt'), String(++puts));
      let delay = 0;
      try { delay = Number(fs.readFileSync(file('s3-delay.txt'), 'utf8')) || 0; } catch {}
      if (delay) await new Promise((r) => setTimeout(r, delay));
    }
    await next();
  });
  return s3;
}

async function start() {
  server = make();
  const address = await server.run();
  port = address.port;
  fs.writeFileSync(file('s3-port.txt'), String(port));
  fs.writeFileSync(file('s3-state.txt'), 'running');
}

async function stop() {
  const s = server;
  server = null;
  s.httpServer.closeAllConnections();
  await s.close();
  fs.writeFileSync(file('s3-state.txt'), 'stopped');
}

let busy = false;
setInterval(async () => {
  if (busy) return;
  let said = '';
  try { said = fs.readFileSync(file('s3-control.txt'), 'utf8').trim(); } catch {}
  busy = true;
  try {
    if (said === 'stop' && server) await stop();
    else if (said === 'start' && !server) await start();
  } finally { busy = false; }
}, 50);

await start();
