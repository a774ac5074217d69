// The web build played in a real browser: Debian's chromium, headless, with
// its software WebGL 2, at a landscape phone's viewport with touch. The page
// is the test build of scripts/web (SKY_WEB_TEST_HOOK: the page answers
// Module._sky_test_state() with what is on screen and where the hero is).
//
//   node --test tests/web/browser_test.js      (scripts/test runs it)
//   SKY_WEB_PAGE      the page's folder (default build-web/src/app)
//   SKY_PUPPETEER     the folder holding node_modules/puppeteer-core (default build-web/browser-test)
//   SKY_WEB_SHOTS     where the menu and level screenshots go (default build-web/browser-test)
//
// Each step waits for what a player would see, within a generous bound; the
// test fails on a page error, a console error, or a step past its bound.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');
const pageDir = process.env.SKY_WEB_PAGE || path.join(root, 'build-web', 'src', 'app');
const puppeteerDir = process.env.SKY_PUPPETEER || path.join(root, 'build-web', 'browser-test');
const shotsDir = process.env.SKY_WEB_SHOTS || path.join(root, 'build-web', 'browser-test');
const puppeteer = require(path.join(puppeteerDir, 'node_modules', 'puppeteer-core'));

const kViewport = { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true };
const kLoadBound = 90e3;  // ms: the first load compiles the wasm and builds the first scene on a software GPU
const kStepBound = Number(process.env.SKY_WEB_STEP_BOUND || 120e3);  // ms: any other step (software WebGL draws a few frames a second at this size)

// A static server for the page, .wasm as application/wasm (what scripts/web's serve.py does).
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

// The page served, in headless chromium with software WebGL 2 at the phone's
// viewport; `problems` collects page errors and console errors. Closed after `t`.
async function openBrowser(t) {
  assert.ok(fs.existsSync(path.join(pageDir, 'skyrope.wasm')), `no web build in ${pageDir} (scripts/web --build)`);
  const server = await serve(pageDir);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--autoplay-policy=user-gesture-required'],
  });
  t.after(async () => { await browser.close(); server.close(); });
  const page = await browser.newPage();
  await page.setViewport(kViewport);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  return { page, url: `http://127.0.0.1:${server.address().port}/`, problems };
}

test('the web build in a phone browser: splash, consent, menu, level 0, stick, punch, reload', async (t) => {
  fs.mkdirSync(shotsDir, { recursive: true });
  const { page, url, problems } = await openBrowser(t);
  const noProblems = () => assert.deepStrictEqual(problems, [], 'the page reported errors');

  const state = () => page.evaluate(() => {
    if (!window.Module || !Module.calledRun || !Module._sky_test_state) return null;
    const p = Module._sky_test_state();
    const text = Module.UTF8ToString(p);
    Module._free(p);
    return JSON.parse(text);
  });
  // Screen pixels (y up) of the game to CSS pixels of the page (y down).
  const cssPoint = (s, rect) => {
    const scale = s.screen[0] / kViewport.width;
    return { x: (rect[0] + rect[2]) / 2 / scale, y: (s.screen[1] - (rect[1] + rect[3]) / 2) / scale };
  };
  const target = (s, kind, label) => s && s.targets.find((x) => x.kind === kind && (label === undefined || x.label === label));
  // A finger's tap: down, a fifth of a second, up (a software GPU draws a frame in
  // about that time, and a game sees a tap as a press and a release, not both at once).
  const tap = async (s, found) => {
    const p = cssPoint(s, found.rect);
    const finger = await page.touchscreen.touchStart(p.x, p.y);
    await new Promise((ok) => setTimeout(ok, 200));
    await finger.end();
  };
  // Polls until `check(state)` gives a value; full-screen ads are closed as a player would once they may be.
  const until = async (what, check, bound = kStepBound) => {
    const start = Date.now();
    for (;;) {
      noProblems();
      const s = await state();
      if (s && s.error) assert.fail(`the test hook failed: ${s.error}`);
      const ad = target(s, 'ad close');
      if (ad && ad.ready) await tap(s, ad);
      else if (s) {
        const value = check(s);
        if (value) return value;
      }
      if (Date.now() - start > bound) {
        await page.screenshot({ path: path.join(shotsDir, 'failed_step.png') });
        assert.fail(`${what}: not within ${bound / 1000} s; last state: ${JSON.stringify(s)} (the page as it was: failed_step.png)`);
      }
      await new Promise((ok) => setTimeout(ok, 100));
    }
  };
  // Taps what `find(state)` gives once it stays put (screens slide in), as a player
  // would, and again when nothing came of it, until `done(state)` gives a value.
  const tapUntil = async (what, find, done, bound = kStepBound) => {
    const start = Date.now();
    for (;;) {
      let last = '', since = 0;
      const s = await until(`${what}: the control settled`, (s) => {
        const found = find(s);
        const rect = found ? JSON.stringify(found.rect) : '';
        if (rect !== last) [last, since] = [rect, Date.now()];
        return found && Date.now() - since >= 700 && s;
      }, bound);
      await tap(s, find(s));
      const tapped = Date.now();
      for (;;) {
        const after = await state();
        const value = after && !after.error && done(after);
        if (value) return value;
        if (Date.now() - tapped > 8000) break;
        await new Promise((ok) => setTimeout(ok, 200));
      }
      if (Date.now() - start > bound) assert.fail(`${what}: nothing came of the taps within ${bound / 1000} s`);
    }
  };
  // Each step needs the ones before it: after a failure the rest are skipped.
  let broken = false;
  const step = (name, body) => t.test(name, async (st) => {
    if (broken) { st.skip('an earlier step failed'); return; }
    try { await body(); } catch (e) { broken = true; throw e; }
  });
  const dataSynced = () => page.waitForFunction(() => window.skyData && !skyData.running && !skyData.again,
                                                { timeout: kStepBound });

  await step('the page loads and shows the splash', async () => {
    await page.goto(url);
    await until('the splash', (s) => s.scene === 'Splash', kLoadBound);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    const device = [915 * 2.6, 412 * 2.6];
    assert.ok(Math.abs(size[0] - device[0]) <= 1 && Math.abs(size[1] - device[1]) <= 1,
              `the canvas fills the screen in device pixels: ${size} for ${device}`);
  });

  await step('the consent form is answered by a tap, which starts the sound', async () => {
    await tapUntil('the consent form', (s) => s.targets.find((x) => x.kind === 'consent' && x.answer === 'consent'),
                   (s) => !target(s, 'consent'));
    // Browsers hold sound back until a gesture: that first tap started it.
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running',
                               { timeout: kStepBound });
  });

  // The menu's own "+1000 bonus points" control adds to its counter, TotalCoins.
  let pointsBefore;
  await step('the main menu appears; a tap on +1000 adds to the counter', async () => {
    const s = await until('the main menu', (s) => s.scene === 'Main Menu' && target(s, 'button', 'Play') && s);
    pointsBefore = Number(s.store.TotalCoins || 0);
    assert.ok(s.targets.find((x) => x.kind === 'button' && /^\+1000/.test(x.label)), 'the menu has the +1000 button');
    await tapUntil('+1000', (s) => s.targets.find((x) => x.kind === 'button' && /^\+1000/.test(x.label)),
                   (s) => Number(s.store.TotalCoins || 0) > pointsBefore);
    await page.screenshot({ path: path.join(shotsDir, 'web_menu.png') });
  });

  await step('Play, Select in the shop, then the first level, starts level 0', async () => {
    // Play opens the suit shop (Select wears the suit shown), then the level selection.
    const next = await tapUntil('Play', (s) => target(s, 'button', 'Play'),
                                (s) => (target(s, 'button', '1') && 'levels') || (target(s, 'button', 'Select') && 'shop'));
    if (next === 'shop') await tapUntil('Select', (s) => target(s, 'button', 'Select'), (s) => target(s, 'button', '1'));
    await tapUntil('the first level', (s) => target(s, 'button', '1'), (s) => s.scene !== 'Main Menu');
    // The mission's intro panel waits for its PLAY.
    await until('level 0', (s) => s.scene === 'GamePlay 2' && s.hero);
    await tapUntil('the mission intro', (s) => target(s, 'button', 'PLAY') || target(s, 'stick'),
                   (s) => target(s, 'stick'));
    const s = await until('level 0 with the hero and the stick',
                          (s) => s.scene === 'GamePlay 2' && s.hero && target(s, 'stick') && target(s, 'touch', 'Punch') && s);
    // The play camera behind the hero, not the intro's view from above the street:
    // his chest about the middle of the screen, a little below it.
    const [x, y] = s.hero_on_screen || [-1, -1];
    assert.ok(x > 0.35 && x < 0.65 && y > 0.2 && y < 0.6,
              `the hero's chest at ${JSON.stringify(s.hero_on_screen)} of the screen, seen by ${JSON.stringify(s.camera)}`);
    await page.screenshot({ path: path.join(shotsDir, 'web_level0.png') });
  });

  await step('a drag on the stick moves the hero; a tap on Punch with another finger strikes', async () => {
    let s = await state();
    const from = s.hero;
    const stick = cssPoint(s, target(s, 'stick').rect);
    const thumb = await page.touchscreen.touchStart(stick.x, stick.y);
    for (let i = 1; i <= 5; ++i) await thumb.move(stick.x + 6 * i, stick.y - 8 * i);
    const moved = (s) => {
      const d = Math.hypot(s.hero[0] - from[0], s.hero[2] - from[2]);
      return d > 0.5 && d;
    };
    await until('the hero walking while the thumb holds the stick', moved);
    // The other finger, while the thumb is still down.
    s = await state();
    await tap(s, target(s, 'touch', 'Punch'));
    await until('a punch', (s) => s.animator && s.animator.Actions.some((name) => /^Punch/.test(name)));
    await thumb.end();
  });

  await step('a reload keeps the coins and the level progress', async () => {
    const before = (await state()).store;
    await dataSynced();
    await page.reload();
    const s = await until('the game again after the reload', (s) => s.scene === 'Main Menu' || s.scene === 'Splash'
                          ? s : null, kLoadBound);
    for (const key of ['coins', 'TotalCoins', 'CurrentLevel', 'Unlocked', 'LevelOpen'])
      if (key in before) assert.strictEqual(s.store[key], before[key], `${key} after the reload`);
    assert.ok(Number(s.store.TotalCoins) > pointsBefore, 'the points added before the reload');
    assert.strictEqual(s.store.CurrentLevel, 0, 'the level chosen before the reload');
    noProblems();
  });
});

// A browser that keeps nothing (private browsing in some browsers has no
// IndexedDB): one note on the page, and the game plays on without saving.
test('a browser without storage: one note, and the game still starts', async (t) => {
  const { page, url, problems } = await openBrowser(t);
  await page.evaluateOnNewDocument(() => { delete window.indexedDB; });
  await page.goto(url);
  await page.waitForFunction(() => {
    if (!window.Module || !Module.calledRun) return false;
    const p = Module._sky_test_state();
    const s = JSON.parse(Module.UTF8ToString(p));
    Module._free(p);
    return s && s.scene === 'Splash';
  }, { timeout: kLoadBound, polling: 200 });
  const note = await page.$eval('#nostorage', (e) => getComputedStyle(e).display);
  assert.strictEqual(note, 'block', 'the note that progress is not kept');
  assert.deepStrictEqual(problems, [], 'the page reported errors');
});
