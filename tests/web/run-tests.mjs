// Pin Spiral in a real browser: Debian's chromium, headless, with its software WebGL 2
// (SwiftShader), driven through the DevTools protocol by puppeteer-core. The page is
// served from build-web/ by a small static server on 127.0.0.1 (a free port); every
// browser profile lives in a temporary folder that is removed afterwards.
//
//   node run-tests.mjs --site ../../build-web --native ../../build/pinspiral \
//        --reference ../../docs/screenshots/fresh.png [--seconds 3600] [--only NAME]
//        [--probe ../../build/web/pinspiral_by_value_tail_call.js]
//
// Prints one line per test and last "N passed, N failed"; exits non-zero on a failure.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const options = {site: '', native: '', reference: '', seconds: '3600', only: '', chromium: '/usr/bin/chromium', shots: '', probe: '',
                 fonts: '/usr/share/fonts/truetype/dejavu'};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const site = path.resolve(options.site);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pinspiral-web-'));

// A plain static file server: no special headers, as any host would give.
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json'};
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = path.join(site, name === '/' ? 'index.html' : name);
  if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
  fs.createReadStream(file).pipe(response);
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: options.chromium, headless: true, userDataDir: path.join(scratch, 'profile'),
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--no-first-run'],
});

const log = [];
async function openPage(context, query = '', viewport = {width: 540, height: 960}) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.on('console', m => log.push(m.text()));
  page.on('pageerror', e => log.push('page error: ' + e.message));
  await page.goto(origin + '/' + query);
  return page;
}

// The game is running once it answers and has drawn a few frames.
async function waitForGame(page, frames = 10) {
  await page.waitForFunction(f => {
    if (!window.Module || !Module.calledRun || !Module._pinspiral_web_state) return false;
    const text = Module.ccall('pinspiral_web_state', 'string', [], []);
    return text !== '' && JSON.parse(text).frames >= f;
  }, {timeout: 120000, polling: 100}, frames);
}

const state = page => page.evaluate(() => JSON.parse(Module.ccall('pinspiral_web_state', 'string', [], [])));

// The saves reached IndexedDB (every copy asked for so far has finished).
async function waitForSync(page, atLeast = 1) {
  await page.waitForFunction(n => {
    const s = Module.pinspiralSync;
    return s && !s.running && !s.again && s.done >= n;
  }, {timeout: 30000, polling: 50}, atLeast);
}

// Pixels of PNG files, decoded by the page itself.
async function pixelsOf(page, pngs, points) {
  return page.evaluate(async (images, at) => {
    const out = [];
    for (const data of images) {
      const image = new Image();
      image.src = 'data:image/png;base64,' + data;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const g = canvas.getContext('2d', {willReadFrequently: true});
      g.drawImage(image, 0, 0);
      const all = g.getImageData(0, 0, image.width, image.height).data;
      const colours = new Set();
      for (let i = 0; i < all.length; i += 4 * 7) colours.add((all[i] << 16) | (all[i + 1] << 8) | all[i + 2]);
      out.push({width: image.width, height: image.height, colours: colours.size,
                points: at.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)))});
    }
    return out;
  }, pngs, points);
}

// A button's centre in the page's CSS pixels, from its rectangle in the HUD dump
// (drawable pixels from the lower left).
async function centreOf(page, rect) {
  const scale = await page.evaluate(() => Module.canvas.width / Module.canvas.clientWidth);
  const height = await page.evaluate(() => Module.canvas.height);
  return {x: (rect.left + rect.right) / 2 / scale, y: (height - (rect.top + rect.bottom) / 2) / scale};
}

const price = label => Number(label.replace(/[^0-9]/g, ''));
function check(condition, message) {
  if (!condition) throw new Error(message);
}

const shared = {};
const tests = [
  ['the page loads and draws its first frame', async () => {
    const context = await browser.createBrowserContext();
    const page = await openPage(context);
    await waitForGame(page, 30);
    const shot = await page.screenshot({encoding: 'base64'});
    if (options.shots) fs.writeFileSync(path.join(options.shots, 'browser-first-frame.png'), Buffer.from(shot, 'base64'));
    const reference = fs.readFileSync(options.reference).toString('base64');
    // Sky above the road, left of the buttons, and under the money.
    const sky = [[270, 250], [60, 330], [380, 160]];
    const [got, want] = await pixelsOf(page, [shot, reference], sky);
    check(got.width === 540 && got.height === 960, `screenshot is ${got.width}x${got.height}, not 540x960`);
    check(got.colours > 100, `the frame looks blank (${got.colours} colours)`);
    got.points.forEach((p, i) => {
      const q = want.points[i];
      check(p.every((c, k) => Math.abs(c - q[k]) <= 8), `sky at ${sky[i]} is ${p}, the window draws ${q}`);
    });
    await context.close();
  }],

  ['a touch on Add Ball buys a ball, with another finger down', async () => {
    const context = await browser.createBrowserContext();
    const page = await openPage(context);
    await waitForGame(page, 30);
    const before = await state(page);
    const cost = price(before.hud.add_ball.label);
    const at = await centreOf(page, before.hud.add_ball.rect);
    const cdp = await page.createCDPSession();
    // One finger rests on the play area while a second taps the button.
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 270, y: 420, id: 1}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x: 270, y: 420, id: 1}, {x: at.x, y: at.y, id: 2}]});
    await new Promise(r => setTimeout(r, 100));
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [{x: 270, y: 420, id: 1}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    const map = before.current_map;
    await page.waitForFunction((m, n) => JSON.parse(Module.ccall('pinspiral_web_state', 'string', [], [])).roads[m].add_ball > n,
                               {timeout: 10000, polling: 16}, map, before.roads[map].add_ball);
    const after = await state(page);
    const fell = before.money - after.money;
    check(after.roads[map].add_ball === before.roads[map].add_ball + 1, 'not one ball bought');
    check(fell <= cost && fell >= cost - 10, `money fell by ${fell}, the ball costs ${cost}`);
    check(!(await page.evaluate(() => window.scrollY || document.scrollingElement.scrollTop)), 'the page scrolled');
    // The first touch starts the page's sound; the game's clips reach Web Audio.
    await page.waitForFunction(() => Object.keys(Module.pinspiralAudio.pcm).length > 0, {timeout: 10000});
    check(await page.evaluate(() => Module.pinspiralAudio.context !== null), 'no audio context after a touch');
    shared.context = context;
    shared.page = page;
  }],

  ['a mouse click on Add Pin buys a pin', async () => {
    const page = shared.page;
    check(page, 'needs the game of the test before');
    const before = await state(page);
    const map = before.current_map;
    const at = await centreOf(page, before.hud.add_pin.rect);
    await page.mouse.click(at.x, at.y);
    await page.waitForFunction((m, n) => JSON.parse(Module.ccall('pinspiral_web_state', 'string', [], [])).roads[m].add_pin > n,
                               {timeout: 10000, polling: 16}, map, before.roads[map].add_pin);
    const after = await state(page);
    check(after.roads[map].pins === before.roads[map].pins + 1, `pins ${after.roads[map].pins}, were ${before.roads[map].pins}`);
  }],

  ['the settings panel offers Export save and Import save', async () => {
    const page = shared.page;
    check(page, 'needs the game of the test before');
    // At 540 x 960 the HUD has its reference layout: the settings button 38, 44 from the
    // top right; the panel's two buttons 96 either side of the middle, 292 below it.
    await page.mouse.click(540 - 38, 44);
    await new Promise(r => setTimeout(r, 500));
    await page.mouse.click(270 - 96, 480 + 292);
    await page.waitForFunction(() => document.getElementById('transfer').open, {timeout: 5000});
    const text = await page.$eval('#transfer-text', e => e.value);
    check(text.startsWith('{"pinspiral_export":1,'), 'the export dialog shows ' + text.slice(0, 60));
    check(await page.$eval('#transfer-download', a => a.href.startsWith('blob:')), 'no download offered');
    await page.click('#transfer-close');
    await page.mouse.click(270 + 96, 480 + 292);
    await page.waitForFunction(() => document.getElementById('transfer').open, {timeout: 5000});
    check(await page.$eval('#transfer-title', e => e.textContent) === 'Import save', 'the import dialog did not open');
    await page.click('#transfer-close');
  }],

  ['progress survives a reload', async () => {
    const page = shared.page;
    check(page, 'needs the game of the test before');
    await new Promise(r => setTimeout(r, 1500));  // the money reaches its file within a second
    await page.evaluate(() => Module._pinspiral_web_hidden(1));
    await waitForSync(page);
    const before = await state(page);
    await page.reload();
    await waitForGame(page);
    const after = await state(page);
    const m = before.current_map;
    check(after.roads[m].add_ball === before.roads[m].add_ball, `add_ball ${after.roads[m].add_ball}, was ${before.roads[m].add_ball}`);
    // A ball still waiting to join the road is on it after a load.
    const balls = r => r.balls + r.queued;
    check(balls(after.roads[m]) === balls(before.roads[m]), `balls ${balls(after.roads[m])}, was ${balls(before.roads[m])}`);
    check(after.money >= before.money - 2 && after.money <= before.money + 40, `money ${after.money}, was ${before.money}`);
  }],

  ['export, then import on a fresh profile, gives the same game', async () => {
    const page = shared.page;
    check(page, 'needs the game of the test before');
    const exported = await page.evaluate(() => Module.ccall('pinspiral_web_export', 'string', [], []));
    check(exported.startsWith('{"pinspiral_export":1'), 'no export: ' + exported.slice(0, 80));
    const parts = JSON.parse(exported);
    const fresh = await browser.createBrowserContext();
    const other = await openPage(fresh);
    await waitForGame(other);
    check((await state(other)).roads[0].add_ball === 0, 'the fresh profile is not fresh');
    // Through the page's dialog, as a player pastes it.
    await other.evaluate(() => Module.pinspiralImport());
    await other.$eval('#transfer-text', (area, text) => { area.value = text; }, exported);
    await Promise.all([other.waitForNavigation(), other.click('#transfer-import')]);
    await waitForGame(other);
    const imported = await state(other);
    // The balls go on paying from the first frame after the load.
    check(imported.money >= parts.prefs.Money && imported.money <= parts.prefs.Money + 10,
          `money ${imported.money}, the export holds ${parts.prefs.Money}`);
    const mine = await state(page);
    for (const key of ['pins', 'expand', 'ball_level', 'add_ball', 'add_pin', 'merge'])
      imported.roads.forEach((road, i) =>
        check(road[key] === mine.roads[i][key], `map ${i} ${key}: ${road[key]}, exported ${mine.roads[i][key]}`));
    imported.roads.forEach((road, i) => check(road.balls + road.queued === mine.roads[i].balls + mine.roads[i].queued,
                                              `map ${i} has other balls`));
    shared.fresh = fresh;
    shared.other = other;
  }],

  ['a broken import is refused whole and the old game stays', async () => {
    const page = shared.other;
    check(page, 'needs the game of the test before');
    const before = await state(page);
    const broken = '{"pinspiral_export":1,"save":{"numMapUnlock":"many"},"prefs":{"Money":5}}';
    await page.evaluate(() => Module.pinspiralImport());
    await page.$eval('#transfer-text', (area, text) => { area.value = text; }, broken);
    await page.click('#transfer-import');
    const message = await page.$eval('#transfer-error', e => e.textContent);
    check(/^Import refused: .*numMapUnlock/.test(message), 'message: ' + message);
    const after = await state(page);
    check(after.money >= before.money && after.roads[0].add_ball === before.roads[0].add_ball, 'the game changed');
    await page.evaluate(() => Module._pinspiral_web_hidden(1));
    await page.reload();
    await waitForGame(page);
    const reloaded = await state(page);
    check(reloaded.roads[0].add_ball === before.roads[0].add_ball && reloaded.money >= before.money - 2,
          'the files changed: money ' + reloaded.money + ', was ' + before.money);
    await shared.fresh.close();
    await shared.context.close();
  }],

  ['a landscape window shows the whole HUD', async () => {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, '', {width: 960, height: 540});
    await waitForGame(page, 30);
    const s = await state(page);
    const size = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    check(size[0] === 960 && size[1] === 540, 'canvas is ' + size);
    const rects = Object.entries(s.hud).filter(([, v]) => v && v.rect).map(([k, v]) => [k, v.rect]);
    check(rects.length >= 8, 'too few buttons in the dump');
    for (const [name, r] of rects)
      check(r.left >= 0 && r.bottom >= 0 && r.right <= size[0] && r.top <= size[1], `${name} leaves the screen: ${JSON.stringify(r)}`);
    await context.close();
  }],

  // The page's HUD art is baked at build time; made again in the page from the fonts it
  // was baked from, it must be the same to the byte.
  ['the baked HUD art is the art the page would make', async () => {
    const context = await browser.createBrowserContext();
    const page = await openPage(context);
    await waitForGame(page, 1);
    const fonts = {};
    for (const name of ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf'])
      fonts[name] = fs.readFileSync(path.join(options.fonts, name)).toString('base64');
    const verdict = await page.evaluate(files => {
      Module.FS.mkdir('/fonts');
      for (const [name, data] of Object.entries(files))
        Module.FS.writeFile('/fonts/' + name, Uint8Array.from(atob(data), c => c.charCodeAt(0)));
      return Module.ccall('pinspiral_web_check_art', 'string', [], []);
    }, fonts);
    check(verdict === '', verdict);
    await context.close();
  }],

  ['the autoplayed hour prints the native summary, byte for byte', async () => {
    const args = ['--headless', '--seconds', options.seconds, '--autoplay', 'greedy', '--tap-rate', '1', '--seed', '7', '--dump-hud'];
    const native = await runProgram(options.native, [...args, '--data-dir', path.join(scratch, 'native')]);
    check(native.status === 0, 'the native run failed: ' + native.stderr);
    const context = await browser.createBrowserContext();
    const page = await openPage(context, `?headless=1&seconds=${options.seconds}&autoplay=greedy&tap-rate=1&seed=7&dump-hud=1`);
    await page.waitForFunction(() => !document.getElementById('summary').hidden, {timeout: 900000, polling: 200});
    const line = await page.$eval('#summary', e => e.textContent);
    fs.writeFileSync(path.join(scratch, 'wasm.txt'), line + '\n');
    check(line + '\n' === native.stdout, 'the lines differ:\nnative ' + native.stdout.slice(0, 300) + '\nwasm   ' + line.slice(0, 300));
    check(log.includes(line), 'the console did not get the line');
    // And the files the run left, to the byte.
    for (const name of ['playerdata.json', 'prefs.json']) {
      const wasm = await page.evaluate(n => Module.FS.readFile('/tmp/headless/' + n, {encoding: 'utf8'}), name);
      check(wasm === fs.readFileSync(path.join(scratch, 'native', name), 'utf8'), name + ' differs from the native one');
    }
    console.log('  wasm and native agree: ' + line.slice(0, 120) + '…');
    await context.close();
  }, {beside: true}],
];

// A program run without blocking the other tests: its exit status and output.
function runProgram(command, args) {
  return new Promise(resolve => {
    const child = spawn(command, args);
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8').on('data', d => stdout += d);
    child.stderr.setEncoding('utf8').on('data', d => stderr += d);
    child.on('error', e => resolve({status: null, stdout, stderr: stderr + e.message}));
    child.on('close', status => resolve({status, stdout, stderr}));
  });
}

// The compiler's calls, in a small program of the web build's own flags run by node.
if (options.probe)
  tests.unshift(['a struct passed by value in a tail call arrives intact', async () => {
    const run = spawnSync(process.execPath, [path.resolve(options.probe)], {encoding: 'utf8'});
    check(run.status === 0, (run.stdout + run.stderr).trim() || 'the probe failed');
  }]);

let passed = 0;
let failed = 0;
async function runTest(name, run) {
  const start = Date.now();
  try {
    await run();
    passed++;
    console.log(`ok - ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed++;
    console.log(`not ok - ${name}: ${error.message}`);
    for (const line of log.slice(-8)) console.log('  page: ' + line);
  }
}
// The long autoplayed run mostly waits for its own tab: it plays beside the others, one
// after another, in a browser context of its own.
const chosen = tests.filter(([name]) => !options.only || name.includes(options.only));
const beside = chosen.filter(([, , how]) => how?.beside).map(([name, run]) => runTest(name, run));
for (const [name, run, how] of chosen)
  if (!how?.beside) await runTest(name, run);
await Promise.all(beside);
await browser.close();
server.close();
fs.rmSync(scratch, {recursive: true, force: true});
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
