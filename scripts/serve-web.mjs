#!/usr/bin/env node
// Serves the built page (build-web/dist) as a static host would, gzipped where the browser
// takes it. Only on this machine (127.0.0.1) unless --lan is given.
//   node scripts/serve-web.mjs [--dir DIR] [--port N] [--lan]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { networkInterfaces } from 'node:os';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.ttf': 'font/ttf',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png', '.json': 'application/json',
};

export function serve({ dir, port = 0, host = '127.0.0.1' }) {
  const root = resolve(dir);
  const zipped = new Map();  // path -> gzipped bytes, made once
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://x');
      let path = normalize(join(root, decodeURIComponent(url.pathname)));
      if (path !== root && !path.startsWith(root + sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      if ((await stat(path)).isDirectory()) path = join(path, 'index.html');
      let body = await readFile(path);
      const headers = { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        if (!zipped.has(path)) zipped.set(path, gzipSync(body, { level: 9 }));
        body = zipped.get(path);
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' || e.code === 'EISDIR' ? 404 : 500, { 'Content-Type': 'text/plain' });
      res.end(e.code === 'ENOENT' ? 'not found\n' : 'server error\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok(server));
  });
}

const isMain = process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname);
if (isMain) {
  const args = process.argv.slice(2);
  const value = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const lan = args.includes('--lan');
  const dir = value('--dir', 'build-web/dist');
  const port = Number(value('--port', '8080'));
  const server = await serve({ dir, port, host: lan ? '0.0.0.0' : '127.0.0.1' });
  const { port: bound } = server.address();
  console.log(`serve-web: the game is at http://127.0.0.1:${bound}/ (Ctrl-C stops it)`);
  if (lan) {
    console.warn('serve-web: WARNING: --lan serves the page to every machine on your network, unencrypted; ' +
                 'a phone on plain http cannot add it to its home screen or play offline (those need https).');
    for (const list of Object.values(networkInterfaces())) {
      for (const a of list || []) {
        if (a.family === 'IPv4' && !a.internal) console.log(`serve-web: on the network: http://${a.address}:${bound}/`);
      }
    }
  }
}
