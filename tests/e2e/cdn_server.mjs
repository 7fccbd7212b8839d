// Stands in for the CDN in the end-to-end tests, on 127.0.0.1, as the CDN serves GitHub repositories:
//   /gh/<user>/<repo>@<ref>/<path>  the file at <ref> in the bare repository <root>/<user>/<repo>.git
//                                   (git show <ref>:<path>); without @<ref>, the repository's HEAD
//   /gh/<user>/<repo>/<path>        or, where there is no such repository, the file of the plain folder
//                                   <root>/<user>/<repo>/<path>
//   /npm/hls.js@1/<path>            the installed hls.js
//   /npm/<package>@<version>/dist/<file>  the player's pinned file third_party/player/<file>
//   /pages/<name>                   <root>/pages/<name>, a page a test wrote
// Anything else, and any path listed in <root>/hidden.txt (one a line, as after /gh/), is 404. HEAD is answered
// like GET without a body, or refused (405) while <root>/refuse-head exists; a path listed in <root>/slow.txt is
// answered after 10 seconds. A host that misbehaves: a path listed in <root>/dribble.txt is answered as a playlist
// sent one byte a second, one in <root>/huge.txt as a playlist of 300 MB without a length (as long as it is read).
// The port it listens on is written to <port file>.
// Usage: node cdn_server.mjs <root> <port file>
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { require } from './browser.mjs';

const [root, portFile] = process.argv.slice(2);
const hlsFolder = path.dirname(path.dirname(require.resolve('hls.js/dist/hls.min.js')));
const playerFolder = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../third_party/player');

const types = { '.m3u8': 'application/vnd.apple.mpegurl', '.ts': 'video/mp2t', '.js': 'text/javascript',
                '.html': 'text/html; charset=utf-8', '.jpg': 'image/jpeg', '.vtt': 'text/vtt; charset=utf-8' };

function listed(file, item) {
  try {
    return fs.readFileSync(path.join(root, file), 'utf8').split(/\r?\n/).includes(item);
  } catch {
    return false;
  }
}

function within(folder, rest) {
  const file = path.join(folder, rest);
  return file.startsWith(folder + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile() ? file : null;
}

// The body of a path, or null.
function find(url) {
  if (url.startsWith('/npm/hls.js@1/')) {
    const file = within(hlsFolder, url.slice('/npm/hls.js@1/'.length));
    return file && fs.readFileSync(file);
  }
  const pinned = url.match(/^\/npm\/[^/]+@\d[^/]*\/dist\/([^/]+)$/);
  if (pinned) {
    const file = within(playerFolder, pinned[1]);
    return file && fs.readFileSync(file);
  }
  if (url.startsWith('/pages/')) {
    const file = within(path.join(root, 'pages'), url.slice('/pages/'.length));
    return file && fs.readFileSync(file);
  }
  const gh = url.match(/^\/gh\/([^/@]+)\/([^/@]+)(?:@([^/]+))?\/(.+)$/);
  if (!gh) return null;
  const [, user, repo, ref, rest] = gh;
  if (listed('hidden.txt', url.slice('/gh/'.length))) return null;
  const bare = path.join(root, user, `${repo}.git`);
  if (fs.existsSync(bare)) {
    try {
      return execFileSync('git', ['--git-dir', bare, 'show', `${ref || 'HEAD'}:${rest}`],
                          { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 30 });
    } catch {
      return null;
    }
  }
  const file = within(path.join(root, user, repo), rest);
  return file && fs.readFileSync(file);
}

// A playlist a byte a second, for as long as the client stays (at most ten minutes).
function dribble(req, res) {
  res.writeHead(200, { 'Content-Type': 'application/vnd.apple.mpegurl', 'Access-Control-Allow-Origin': '*' });
  if (req.method === 'HEAD') return res.end();
  const body = Buffer.from('#EXTM3U\n' + '#EXTINF:4.0,\nclip000.ts\n'.repeat(30));
  let at = 0;
  const timer = setInterval(() => {
    if (at >= body.length || res.destroyed) {
      clearInterval(timer);
      return res.end();
    }
    res.write(body.subarray(at, ++at));
  }, 1000);
  res.on('close', () => clearInterval(timer));
}

// 300 MB of playlist, chunked, written as fast as it is read; it stops when the client goes.
function huge(req, res) {
  res.writeHead(200, { 'Content-Type': 'application/vnd.apple.mpegurl', 'Access-Control-Allow-Origin': '*' });
  if (req.method === 'HEAD') return res.end();
  const block = Buffer.from('#EXTINF:4.0,\nclip000.ts\n'.repeat(4096));
  let left = 300 * 1048576;
  res.write('#EXTM3U\n');
  const more = () => {
    while (left > 0 && !res.destroyed) {
      left -= block.length;
      if (!res.write(block)) return res.once('drain', more);
    }
    res.end();
  };
  res.on('close', () => { left = 0; });
  more();
}

const server = http.createServer((req, res) => {
  let url;
  try {
    url = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  } catch {
    url = '';
  }
  const answer = () => {
    if (req.method === 'HEAD' && fs.existsSync(path.join(root, 'refuse-head'))) {
      res.statusCode = 405;
      return res.end();
    }
    const body = find(url);
    if (!body) {
      res.statusCode = 404;
      return res.end();
    }
    res.setHeader('Content-Type', types[path.extname(url)] || 'application/octet-stream');
    res.setHeader('Access-Control-Allow-Origin', '*');
    const range = (req.headers.range || '').match(/^bytes=(\d+)-(\d+)$/);
    if (range && req.method === 'GET') {
      const start = Number(range[1]);
      const part = body.subarray(start, Number(range[2]) + 1);
      res.statusCode = 206;
      res.setHeader('Content-Range', `bytes ${start}-${start + part.length - 1}/${body.length}`);
      return res.end(part);
    }
    res.setHeader('Content-Length', body.length);
    res.end(req.method === 'HEAD' ? undefined : body);
  };
  const listedAs = (file) => listed(file, url.replace(/^\/gh\//, ''));
  if (listedAs('dribble.txt')) return dribble(req, res);
  if (listedAs('huge.txt')) return huge(req, res);
  if (listedAs('slow.txt')) setTimeout(answer, 10000);
  else answer();
});
server.listen(0, '127.0.0.1', () => fs.writeFileSync(portFile, String(server.address().port)));
