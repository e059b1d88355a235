// The browser build's figures: what the page costs to download (gzip), how long from
// navigation to the game's first frame against a bare page that only clears a WebGL 2
// context, and the frame time of map 0 grown to every loop, pin and ball, drawn and
// undrawn (the game's own work), in headless chromium with its software WebGL 2.
//   node bench.mjs --site ../../build-web [--runs 9] [--startup 1 (the first frame only)]
//                  [--before DIR (another build of the page, say the one before a change, served
//                   at /before/ and timed in the same turns)]
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const options = {site: '', runs: '9', chromium: '/usr/bin/chromium', startup: '0', before: ''};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const site = path.resolve(options.site);
const before = options.before ? path.resolve(options.before) : '';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pinspiral-bench-'));

let gzipped = 0;
for (const name of ['index.html', 'pinspiral.js', 'pinspiral.wasm']) {
  const bytes = fs.readFileSync(path.join(site, name));
  const packed = zlib.gzipSync(bytes, {level: 9}).length;
  gzipped += packed;
  console.log(`${name.padEnd(15)} ${String(bytes.length).padStart(9)} bytes, ${String(packed).padStart(9)} gzipped`);
}
console.log(`transfer (gzip -9): ${(gzipped / 1e6).toFixed(2)} MB (goal 2.5 MB)`);

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
const server = http.createServer((request, response) => {
  let name = new URL(request.url, 'http://x').pathname;
  let root = site;
  if (before && name.startsWith('/before/')) {
    root = before;
    name = name.slice('/before'.length);
  }
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) { response.writeHead(404); response.end(); return; }
  response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
  fs.createReadStream(file).pipe(response);
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: options.chromium, headless: true, userDataDir: path.join(scratch, 'profile'),
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});

const median = values => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
// One navigation: when the first frame was drawn and, for the game, the page's marks.
async function firstFrame(url, holder) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 540, height: 960});
  await page.goto(url);
  await page.waitForFunction(h => (h === 'window' ? window : window.Module || {}).firstFrameAt > 0, {timeout: 60000}, holder);
  const got = await page.evaluate(h => {
    const mark = name => (performance.getEntriesByName(name)[0] || {startTime: NaN}).startTime;
    return {frame: (h === 'window' ? window : Module).firstFrameAt, main: mark('pinspiral-main'), open: mark('pinspiral-open')};
  }, holder);
  await context.close();
  return got;
}
// The two pages take turns, so a machine that gets busier slows both alike.
await firstFrame(origin + '/bare.html', 'window');
const bareRuns = [];
const gameRuns = [];
const beforeRuns = [];
for (let run = 0; run < Number(options.runs); run++) {
  bareRuns.push((await firstFrame(origin + '/bare.html', 'window')).frame);
  gameRuns.push(await firstFrame(origin + '/', 'module'));
  if (before) beforeRuns.push(await firstFrame(origin + '/before/', 'module'));
}
const bare = median(bareRuns);
const game = median(gameRuns.map(r => r.frame));
console.log(`navigation to first frame (median of ${options.runs}): game ${game.toFixed(0)} ms, bare WebGL 2 page ` +
            `${bare.toFixed(0)} ms, ratio ${(game / bare).toFixed(2)}x (goal 2x)`);
console.log(`  game: ${gameRuns.map(r => r.frame.toFixed(0)).join(' ')}; bare: ${bareRuns.map(t => t.toFixed(0)).join(' ')}`);
console.log(`  game, medians: main starts at ${median(gameRuns.map(r => r.main)).toFixed(0)} ms, ` +
            `the game is built ${median(gameRuns.map(r => r.open - r.main)).toFixed(0)} ms later, ` +
            `its first frame takes ${median(gameRuns.map(r => r.frame - r.open)).toFixed(0)} ms more`);
if (before) {
  const was = median(beforeRuns.map(r => r.frame));
  console.log(`  the page in ${before}: ${was.toFixed(0)} ms, ratio ${(was / bare).toFixed(2)}x; ` +
              `${beforeRuns.map(r => r.frame.toFixed(0)).join(' ')}`);
  console.log(`    medians: main starts at ${median(beforeRuns.map(r => r.main)).toFixed(0)} ms, built ` +
              `${median(beforeRuns.map(r => r.open - r.main)).toFixed(0)} ms later, first frame ` +
              `${median(beforeRuns.map(r => r.frame - r.open)).toFixed(0)} ms more`);
}

if (options.startup === '1') {
  await browser.close();
  server.close();
  fs.rmSync(scratch, {recursive: true, force: true});
  process.exit(0);
}
const context = await browser.createBrowserContext();
const page = await context.newPage();
await page.setViewport({width: 540, height: 960});
await page.goto(origin + '/?bench=1');
await page.waitForFunction(() => !document.getElementById('summary').hidden, {timeout: 600000, polling: 500});
const figures = JSON.parse(await page.$eval('#summary', e => e.textContent));
console.log(`full map 0 (${figures.balls} balls${figures.grown ? '' : ', NOT fully grown'}): drawn frame ` +
            `${figures.drawn_ms.toFixed(2)} ms of main thread (frames every ${figures.frame_interval_ms.toFixed(2)} ms), ` +
            `undrawn ${figures.undrawn_ms.toFixed(3)} ms`);
await browser.close();
server.close();
fs.rmSync(scratch, {recursive: true, force: true});
