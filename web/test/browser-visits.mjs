// The page over several visits in a real browser (Debian's Chromium, driven by
// playwright-core), each visit a fresh start of the browser on the same profile:
//   1. the demo dropped as a ZIP; read with touch (tap, long press, two-finger tap,
//      swipes), each gesture checked in the engine's state dump; a save; the saves exported;
//   2. the next visit starts that game at once; its sound waits for the first press and
//      then plays (music and a voice, seen in Web Audio); damaged, truncated and save-less
//      ZIPs of saves are refused with a message and change nothing stored; the desktop's
//      save folder packed whole is imported into the save folder;
//   3. the browser's storage wiped: the game dropped again, the exported saves imported,
//      the save loaded into the same state;
//   4. a folder (a real directory handle, from the origin's private file system, as the
//      picker would give one) opened, then started at once on the next visit, and with
//      one click when the browser asks again for leave to read it.
// The folder picker itself and the browser's own permission prompt cannot be driven
// headless; everything the page does with the handle they give is.
//
//   node web/test/browser-visits.mjs PAGE_DIR NATIVE_PLAYER DEMO_DIR
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as fflate from 'fflate';
import { acceptName, check, dump, firstPixel, launch, loadFirstSlot, reportErrors, restored,
         scenePoint, serve, tally, untilIdle } from './driver.mjs';

const [pageDir, nativePlayer, demoDir] = process.argv.slice(2);
if (!pageDir || !nativePlayer || !demoDir) {
  console.error('usage: browser-visits.mjs PAGE_DIR NATIVE_PLAYER DEMO_DIR');
  process.exit(2);
}
const SEED = 7;
const GAME = 'demo-game';

// The demo game's own files (not what CMake keeps beside them), by name.
function demoFiles() {
  const files = {};
  for (const name of fs.readdirSync(demoDir)) {
    const p = path.join(demoDir, name);
    if (!name.startsWith('.') && !name.endsWith('.cmake') && fs.statSync(p).isFile())
      files[name] = fs.readFileSync(p);
  }
  return files;
}

// The demo as a reader would pack it: its folder inside the ZIP.
function demoZip() {
  const files = {};
  for (const [name, data] of Object.entries(demoFiles())) files[`${GAME}/${name}`] = data;
  return fflate.zipSync(files, { level: 1 });
}

// The native player's state after the same events, for what a gesture stands for.
function nativeStates(work, events) {
  const lines = [];
  const states = [];
  for (const e of events) {
    if (e === 'state') {
      const file = path.join(work, `native-${states.length}.json`);
      states.push(file);
      lines.push(`state ${file}`);
    } else lines.push(e);
  }
  fs.writeFileSync(path.join(work, 'native-events.txt'), lines.join('\n') + '\n');
  const r = spawnSync(nativePlayer, ['--headless', '--game', demoDir, '--save-dir',
    path.join(work, 'native-saves'), '--settings', path.join(work, 'native.ini'), '--seed',
    String(SEED), '--events', path.join(work, 'native-events.txt')], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`the native player failed (${r.status}): ${r.stderr}`);
  return states.map((f) => JSON.parse(fs.readFileSync(f, 'utf8')));
}

// Where the story stands, as far as a gesture moves it.
const WHERE = ['scenario', 'gameMode', 'backlog', 'rewindDepth', 'choiceState'];
function where(state) {
  return JSON.stringify(Object.fromEntries(WHERE.map((k) => [k, state[k]])));
}

// Reads without lending the page a user gesture (Playwright's own evaluate does), so
// that the browser's rule for sound before the first press holds.
async function quietReader(context, page) {
  const cdp = await context.newCDPSession(page);
  return async (expression) => {
    const r = await cdp.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
    return r.result.value;
  };
}

// ------------------------------------------------------------------------------------
// Touch, as the browser gets it from a touch screen.

async function toucher(context, page) {
  const cdp = await context.newCDPSession(page);
  const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  const at = async (x, y) => scenePoint(page, x, y);
  return {
    async tap(x, y, holdMs = 60) {
      const p = await at(x, y);
      await send('touchStart', [{ x: p.x, y: p.y, id: 1 }]);
      await page.waitForTimeout(holdMs);
      await send('touchEnd', []);
    },
    async drag(x, y, dx, dy) {
      const p = await at(x, y);
      await send('touchStart', [{ x: p.x, y: p.y, id: 1 }]);
      for (let i = 1; i <= 6; i++) {
        await page.waitForTimeout(16);
        await send('touchMove', [{ x: p.x + (dx * i) / 6, y: p.y + (dy * i) / 6, id: 1 }]);
      }
      await send('touchEnd', []);
    },
    // Both fingers at once, or (as fingers mostly do) one after the other, each way.
    async twoFingerTap(x, y, staggered = false) {
      const p = await at(x, y);
      const a = { x: p.x - 40, y: p.y, id: 1 };
      const b = { x: p.x + 40, y: p.y, id: 2 };
      if (staggered) {
        await send('touchStart', [a]);
        await page.waitForTimeout(40);
      }
      await send('touchStart', [a, b]);
      await page.waitForTimeout(80);
      if (staggered) {
        await send('touchEnd', [b]);
        await page.waitForTimeout(30);
      }
      await send('touchEnd', []);
    },
    // A tap on something of the page's own (a menu item), where it is.
    async tapElement(locator) {
      const box = await locator.boundingBox();
      await send('touchStart', [{ x: box.x + box.width / 2, y: box.y + box.height / 2, id: 1 }]);
      await send('touchEnd', []);
    },
  };
}

async function menuShown(page) {
  return page.locator('#modals .menu').isVisible({ timeout: 1500 }).catch(() => false);
}

// The page's menu waits for its answer: the story does not wait for the reader then.
async function waitForMenu(page) {
  return page.locator('#modals .menu').waitFor({ timeout: 3000 }).then(() => true, () => false);
}

async function touchVisit(page, context, native) {
  const touch = await toucher(context, page);
  const cases = [
    // [what, gesture, what the state should then be]
    ['a tap reads on, as a click', () => touch.tap(400, 300), native.afterClick],
    ['a finger dragged sideways is no click', () => touch.drag(400, 300, 120, 0), native.afterClick],
    ['a swipe up opens the page history, as the wheel turned up', () => touch.drag(400, 400, 0, -150),
     native.afterWheel],
    ['a long press is a right click (it leaves the page history)', () => touch.tap(400, 300, 800),
     native.afterRight],
  ];
  for (const [what, gesture, expected] of cases) {
    await gesture();
    const state = await untilIdle(page);
    const same = where(state) === where(expected);
    check(same && !(await menuShown(page)), what);
    if (!same) console.error(`  page ${where(state)}\n  desktop ${where(expected)}`);
  }

  // The menu: by a long press while reading, and by a two-finger tap; an item chosen by
  // touch does its work (the backlog), and a long press closes that as a right click does.
  const before = where(await untilIdle(page));
  await touch.tap(400, 300, 800);
  const byLongPress = await waitForMenu(page);
  const waiting = (await dump(page)).waitingForPlayer;
  await touch.tapElement(page.locator('#modals')).catch(() => {});
  const closed = !(await menuShown(page)) && where(await untilIdle(page)) === before;
  check(byLongPress && !waiting && closed,
        'a long press while reading opens the menu; a tap beside it closes it, nothing else done');
  await touch.twoFingerTap(400, 300);
  const together = await waitForMenu(page);
  await touch.tapElement(page.locator('#modals')).catch(() => {});
  check(together && !(await menuShown(page)) && where(await untilIdle(page)) === before,
        'a two-finger tap opens the menu');
  await touch.twoFingerTap(400, 300, true);
  const byTwo = await waitForMenu(page);
  const item = page.locator('#modals .menu button', { hasText: 'バックログ' });
  if (byTwo) await touch.tapElement(item);
  const backlog = await untilIdle(page);
  check(byTwo && backlog.backlog && backlog.backlog.open === true,
        'a two-finger tap with one finger after the other opens the menu too, and its backlog item taken by touch opens the backlog');
  await touch.tap(400, 300, 800);
  check(where(await untilIdle(page)) === before, 'a long press closes the backlog');
}

// ------------------------------------------------------------------------------------
// Sound: the page's Web Audio seen from outside. Every OpenAL source (slot order), its
// state, and whether the mix that reaches the speakers holds a signal.

const AL_PLAYING = 0x1012;
const AUDIO_WATCH = `(() => {
  if (window.__heard) return true;
  if (!window.AL || !AL.currentCtx) return false;
  const ctx = AL.currentCtx;
  window.__heard = { started: new Set(), peak: 0 };
  const setState = AL.setSourceState;
  AL.setSourceState = function (src, state) {
    if (state === ${AL_PLAYING}) window.__heard.started.add(src.id);
    return setState.apply(this, arguments);
  };
  const analyser = ctx.audioCtx.createAnalyser();
  ctx.gain.connect(analyser);
  const data = new Float32Array(analyser.fftSize);
  setInterval(() => {
    analyser.getFloatTimeDomainData(data);
    for (const v of data) window.__heard.peak = Math.max(window.__heard.peak, Math.abs(v));
  }, 20);
  return true;
})()`;
const AUDIO_STATE = `(() => {
  const ctx = window.AL && AL.currentCtx;
  if (!ctx) return null;
  const ids = Object.keys(ctx.sources).map(Number).sort((a, b) => a - b);
  return {
    context: ctx.audioCtx.state,
    time: ctx.audioCtx.currentTime,
    playing: ids.map((id) => ctx.sources[id].state === ${AL_PLAYING}),
    started: window.__heard ? ids.map((id) => window.__heard.started.has(id)) : [],
    peak: window.__heard ? window.__heard.peak : 0,
  };
})()`;

// ------------------------------------------------------------------------------------

async function dropFile(context, page, file) {
  const cdp = await context.newCDPSession(page);
  const box = await page.locator('#drop').boundingBox();
  const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const data = { items: [], files: [file], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
}

async function startsAtOnce(read) {
  const end = Date.now() + 60000;
  while (Date.now() < end) {
    const s = await read('({ pixel: window.torvan.firstPixelMs !== null, start: !document.getElementById("start").hidden, game: window.torvan.page.gameId })');
    if (s.pixel) return s;
    await new Promise((r) => setTimeout(r, 200));
  }
  return { pixel: false };
}

// The page's export of its stored saves, as the ZIP's bytes.
function storedSaves(page) {
  return page.evaluate(() => Array.from(window.torvan.exportSaves()));
}

function zipFiles(bytes) {
  return fflate.unzipSync(new Uint8Array(bytes));
}

function sameFiles(a, b) {
  const names = Object.keys(a).sort();
  return JSON.stringify(names) === JSON.stringify(Object.keys(b).sort()) &&
    names.every((n) => Buffer.compare(Buffer.from(a[n]), Buffer.from(b[n])) === 0);
}

async function importZip(page, file) {
  await page.locator('#import-file').setInputFiles(file);
}

async function firstVisit(run) {
  const page = await run.visit();
  await page.goto(`${run.base}?seed=${SEED}`);
  await dropFile(run.context, page, run.zipFile);
  const dropped = await page.waitForFunction(() => window.torvan.firstPixelMs !== null, null,
    { timeout: 60000 }).then(() => true, () => false);
  check(dropped && await page.evaluate(() => window.torvan.page.gameId) === GAME,
        'a ZIP dropped on the start page starts its game');
  if (!dropped) throw new Error('the dropped game did not start');
  const named = await acceptName(page);
  check(where(named) === where(run.native.afterName), 'the page starts where the desktop does');
  await touchVisit(page, run.context, run.native);
  await page.keyboard.press('s');
  const list = page.locator('#modals .list tbody tr').first();
  await list.waitFor();
  await list.click();
  await page.locator('#modals button', { hasText: /^セーブ$/ }).click();
  run.saved = await untilIdle(page);
  await page.evaluate(() => window.torvan.synced());
  const bytes = await storedSaves(page);
  run.exported = zipFiles(bytes);
  run.exportedFile = path.join(run.work, 'exported.zip');
  fs.writeFileSync(run.exportedFile, Buffer.from(bytes));
}

// The next visit: the game starts at once; its sound waits for the first press, a
// finger's here, then plays.
async function nextVisit(run) {
  const page = await run.visit({ args: ['--autoplay-policy=document-user-activation-required'] });
  const read = await quietReader(run.context, page);
  await page.goto(`${run.base}?seed=${SEED}`);
  const next = await startsAtOnce(read);
  check(next.pixel && !next.start && next.game === GAME,
        `the next visit starts the dropped game at once (${JSON.stringify(next)})`);
  const end = Date.now() + 20000;
  while (!(await read(AUDIO_WATCH)) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
  await new Promise((r) => setTimeout(r, 1000));
  const silent = await read(AUDIO_STATE);
  check(silent && silent.context === 'suspended' && silent.peak === 0,
        `before any press the page's sound waits (${silent && silent.context})`);
  const ok = page.locator('#modals button', { hasText: /^ＯＫ$/ });
  await ok.waitFor({ timeout: 60000 });
  await (await toucher(run.context, page)).tapElement(ok);
  const heard = new Set((await untilIdle(page)).sounds.map((s) => s.name));
  for (let i = 0; i < 4 && !heard.has('V0001'); i++) {
    await page.mouse.click(...Object.values(await scenePoint(page, 400, 300)));
    const until = Date.now() + 30000;
    for (;;) {
      const d = await dump(page);
      for (const s of d.state.sounds) heard.add(s.name);
      if (d.waitingForPlayer || Date.now() > until) break;
      await page.waitForTimeout(100);
    }
  }
  await page.waitForTimeout(500);
  const sound = await read(AUDIO_STATE);
  const music = (await dump(page)).state.music;
  check(sound && sound.context === 'running' && sound.peak > 0.001,
        `after the first press the page's sound runs and reaches the speakers (${sound && sound.context}, peak ${sound && sound.peak.toFixed(3)})`);
  check(music.playing === 1 && sound && sound.playing[3],
        'the music plays (the engine says so and its OpenAL source is playing)');
  check(heard.has('V0001') && sound && sound.started[0],
        'the first voice plays (asked by the story, its OpenAL source started)');
  return page;
}

// ZIPs of saves the page must refuse, each with a message and nothing stored changed;
// then one packed as the desktop's save folder usually is (the folder itself, with what
// the packer adds beside it), imported over a game read on since.
async function importVisit(run, page) {
  const good = fs.readFileSync(run.exportedFile);
  const damaged = Buffer.from(good);
  // A byte inside the first entry's data (the entries are stored, not compressed).
  damaged[30 + damaged.readUInt16LE(26) + damaged.readUInt16LE(28) + 8] ^= 0x5a;
  const refused = [
    ['a damaged ZIP of saves', damaged, /damaged/],
    ['a truncated ZIP of saves', good.subarray(0, Math.floor(good.length * 0.6)), /damaged or incomplete/],
    ['a ZIP without saves', fflate.zipSync({ 'notes/readme.txt': fflate.strToU8('not saves') }), /holds no saves/],
  ];
  for (const [i, [what, bytes, said]] of refused.entries()) {
    const file = path.join(run.work, `refused-${i}.zip`);
    fs.writeFileSync(file, bytes);
    const storedBefore = zipFiles(await storedSaves(page));
    await importZip(page, file);
    const note = page.locator('#modals .notice');
    const shown = await note.waitFor({ timeout: 5000 }).then(() => true, () => false);
    const text = shown ? (await note.locator('.body').textContent()) : '';
    if (shown) await note.locator('button', { hasText: 'OK' }).click();
    await page.waitForTimeout(300);
    const unchanged = sameFiles(zipFiles(await storedSaves(page)), storedBefore);
    check(shown && said.test(text) && unchanged,
          `${what} is refused with a message on the page (“${text.slice(0, 60)}…”) and ` +
          `nothing stored changes (${unchanged ? 'none did' : 'some did'})`);
  }

  const packed = path.join(run.work, 'packed-saves.zip');
  const inFolder = { '__MACOSX/._save0.dat': fflate.strToU8('x') };
  for (const [name, data] of Object.entries(run.exported)) inFolder[`${GAME}-saves/${name}`] = data;
  fs.writeFileSync(packed, fflate.zipSync(inFolder));
  await importZip(page, packed);
  await page.waitForEvent('load', { timeout: 30000 });
  await firstPixel(page);
  await acceptName(page);
  check(sameFiles(zipFiles(await storedSaves(page)), run.exported),
        "a ZIP of the desktop's save folder, packed whole, is imported into the save folder");
}

// The browser's storage wiped; the game dropped again; the exported saves imported; the
// save loaded.
async function wipedVisit(run, page) {
  await page.goto(`${run.base}?start`);
  const cdp = await run.context.newCDPSession(page);
  await cdp.send('Storage.clearDataForOrigin', { origin: run.base.replace(/\/$/, ''), storageTypes: 'indexeddb' });
  page = await run.visit();
  await page.goto(`${run.base}?seed=${SEED}`);
  const wiped = await page.locator('#start').isVisible();
  await dropFile(run.context, page, run.zipFile);
  await firstPixel(page);
  const fresh = await acceptName(page);
  check(wiped && fresh.saveSlots.length === 0, 'after the wipe the page remembers no game and no saves');
  await importZip(page, run.exportedFile);
  await page.waitForEvent('load', { timeout: 30000 });
  await firstPixel(page);
  await acceptName(page);
  check(sameFiles(zipFiles(await storedSaves(page)), run.exported), 'the imported saves are stored byte for byte');
  const loaded = await loadFirstSlot(page);
  check(restored(loaded) === restored(run.saved), 'the imported save loads into the state saved');
  return page;
}

// A folder: the demo's files in the origin's private file system, opened through their
// directory handle as a picked folder is; the next visits.
async function folderVisits(run, page) {
  await page.goto(`${run.base}?start`);
  const files = Object.fromEntries(Object.entries(demoFiles()).map(([n, d]) => [n, Array.from(d)]));
  await page.evaluate(async ([name, files]) => {
    const root = await navigator.storage.getDirectory();
    const dir = await root.getDirectoryHandle(name, { create: true });
    for (const [file, bytes] of Object.entries(files)) {
      const w = await (await dir.getFileHandle(file, { create: true })).createWritable();
      await w.write(new Uint8Array(bytes));
      await w.close();
    }
    await window.torvan.open({ kind: 'handle', handle: dir }, true);
  }, ['demo-folder', files]);
  await firstPixel(page);
  check(await page.evaluate(() => window.torvan.page.gameId) === 'demo-folder',
        'a folder opened through its handle starts its game');
  page = await run.visit();
  const read = await quietReader(run.context, page);
  await page.goto(`${run.base}?seed=${SEED}`);
  const byHandle = await startsAtOnce(read);
  check(byHandle.pixel && byHandle.game === 'demo-folder',
        'the next visit starts the folder at once when the browser still lets it be read');
  // A browser that asks again: one click on the start page.
  page = await run.visit();
  await page.addInitScript(() => {
    FileSystemHandle.prototype.queryPermission = async () => 'prompt';
    FileSystemHandle.prototype.requestPermission = async () => 'granted';
  });
  await page.goto(`${run.base}?seed=${SEED}`);
  const cont = page.locator('#resume-game');
  const asked = await cont.waitFor({ timeout: 10000 }).then(() => true, () => false);
  const label = asked ? await cont.textContent() : '';
  if (asked) await cont.click();
  const resumed = await page.waitForFunction(() => window.torvan.firstPixelMs !== null, null,
    { timeout: 60000 }).then(() => true, () => false);
  check(asked && /demo-folder/.test(label) && resumed,
        `when the browser asks again, one click (“${label}”) starts the folder`);

  // Where there is no picker, the folder comes as uploaded files, and is remembered as
  // those files.
  const uploaded = path.join(run.work, 'demo-upload');
  fs.mkdirSync(uploaded);
  for (const [name, data] of Object.entries(demoFiles())) fs.writeFileSync(path.join(uploaded, name), data);
  await page.goto(`${run.base}?start`);
  await page.locator('#folder-files').setInputFiles(uploaded);
  await firstPixel(page);
  page = await run.visit();
  const read2 = await quietReader(run.context, page);
  await page.goto(`${run.base}?seed=${SEED}`);
  const byFiles = await startsAtOnce(read2);
  check(byFiles.pixel && byFiles.game === 'demo-upload',
        `a folder given as uploaded files starts at once on the next visit (${JSON.stringify(byFiles)})`);
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'torvan-visits-'));
  const server = await serve(pageDir);
  const [afterName, afterClick, afterWheel, afterRight] = nativeStates(work, [
    'until-idle', 'dialog press ＯＫ', 'until-idle', 'state',
    'click 400 300', 'until-idle', 'state',
    'wheel up', 'until-idle', 'state',
    'click 400 300 right', 'until-idle', 'state',
  ]);
  const run = {
    work,
    base: `http://127.0.0.1:${server.address().port}/`,
    zipFile: path.join(work, `${GAME}.zip`),
    native: { afterName, afterClick, afterWheel, afterRight },
    context: null,
    // A visit: the browser started afresh on the same profile.
    async visit(options = {}) {
      if (this.context) await this.context.close();
      this.context = await launch(path.join(work, 'profile'), { hasTouch: true, ...options });
      const page = this.context.pages()[0] || await this.context.newPage();
      reportErrors(page);
      return page;
    },
  };
  fs.writeFileSync(run.zipFile, demoZip());
  try {
    await firstVisit(run);
    let page = await nextVisit(run);
    await importVisit(run, page);
    page = await wipedVisit(run, page);
    await folderVisits(run, page);
  } finally {
    if (run.context) await run.context.close();
    server.close();
  }
  // Kept for a look when something failed.
  if (!tally.failures) fs.rmSync(work, { recursive: true, force: true });
  return tally.failures;
}

main().then((f) => {
  console.log(`browser visits: ${tally.passes} passed, ${f} failed`);
  process.exit(f ? 1 : 0);
}, (e) => {
  console.error(e);
  console.log(`browser visits: ${tally.passes} passed, ${tally.failures + 1} failed`);
  process.exit(1);
});
