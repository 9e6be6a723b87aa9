// The scenario runner built for the web, under node, plays every scenario as the native
// runner does: the same transcript, line for line, and the same exit status.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { root } from './browser.mjs';

const native = process.env.FARMCART_NATIVE_RUN || join(root, 'build', 'app', 'farmcart-run');
const web = process.env.FARMCART_WEB_RUN || join(root, 'build-web', 'app', 'farmcart-run.js');
const scenes = join(root, 'scenes');
const files = ['scenarios', join('tests', 'scenarios')].flatMap((dir) =>
  readdirSync(join(root, dir)).filter((f) => f.endsWith('.scn')).sort().map((f) => join(dir, f)));

function run(command, args) {
  return new Promise((resolve) => {
    const started = process.hrtime.bigint();
    execFile(command, args, { cwd: root, maxBuffer: 1 << 28, encoding: 'utf8' }, (error, stdout, stderr) => {
      const seconds = Number(process.hrtime.bigint() - started) / 1e9;
      resolve({ status: error ? error.code : 0, stdout, stderr, seconds });
    });
  });
}

async function pool(items, jobs, work) {
  const out = new Array(items.length);
  let next = 0;
  await Promise.all(Array.from({ length: jobs }, async () => {
    while (next < items.length) {
      const i = next++;
      out[i] = await work(items[i]);
    }
  }));
  return out;
}

test('the runner under node gives the native transcript of every scenario', { timeout: 1500000 }, async () => {
  assert.ok(existsSync(native), `no native runner at ${native}: build the project first`);
  assert.ok(existsSync(web), `no web runner at ${web}: run scripts/build-web.sh`);
  assert.ok(files.length > 1, 'scenarios found');
  const jobs = Math.max(1, Math.floor(availableParallelism() / 2));
  const results = await pool(files, jobs, async (file) => {
    const args = ['--scenes', scenes, '--prefs-memory', file];
    const [n, w] = [await run(native, args), await run(process.execPath, [web, ...args])];
    return { file, n, w };
  });
  const differing = [];
  for (const { file, n, w } of results) {
    if (n.status !== w.status || n.stdout !== w.stdout) {
      const a = n.stdout.split('\n'), b = w.stdout.split('\n');
      let i = 0;
      while (i < a.length && a[i] === b[i]) ++i;
      differing.push(`${file}: status ${n.status} native, ${w.status} node; first difference at line ${i + 1}:\n` +
                     `  native: ${a[i]}\n  node:   ${b[i]}${w.stderr ? '\n  node stderr: ' + w.stderr.slice(0, 400) : ''}`);
    }
  }
  const longest = results.reduce((m, r) => (r.n.seconds > m.n.seconds ? r : m));
  console.log(`runner: ${results.length} scenarios; the longest natively, ${longest.file}: ` +
              `${longest.n.seconds.toFixed(2)} s native, ${longest.w.seconds.toFixed(2)} s under node ` +
              `(${(longest.w.seconds / longest.n.seconds).toFixed(2)}x, node's start included)`);
  assert.deepEqual(differing, []);
});
