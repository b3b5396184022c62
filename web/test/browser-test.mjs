// The page in a real browser (Debian's Chromium, driven by playwright-core): the demo
// played with real clicks, a save made with S, the page reloaded, the save loaded, and
// the engine's state the same as when it was saved; then the saves exported as a ZIP and
// its files compared byte for byte with the desktop player's for the same events (the
// native headless runner). It also measures start-up to the first scene pixel and the
// tab's memory at the first page, and with --performance FILE writes them there.
//
//   node web/test/browser-test.mjs PAGE_DIR NATIVE_PLAYER DEMO_DIR [--performance FILE]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as fflate from 'fflate';
import { check, clickScene, dump, firstPixel as pixelShown, launch, loadFirstSlot, reportErrors,
         RESTORED, restored, serve, tally, untilIdle } from './driver.mjs';

const [pageDir, nativePlayer, demoDir, ...rest] = process.argv.slice(2);
// --problems-only: only the start page's messages (no engine needed for the first two).
const problemsOnly = rest.includes('--problems-only');
const perfIndex = rest.indexOf('--performance');
const perfFile = perfIndex >= 0 ? rest[perfIndex + 1] : null;
if (!pageDir || !nativePlayer || !demoDir) {
  console.error('usage: browser-test.mjs PAGE_DIR NATIVE_PLAYER DEMO_DIR [--performance FILE]');
  process.exit(2);
}

// Every slot's description carries the time it was saved: both players save at the same
// fixed moment, in UTC.
const SAVED_AT = '2026-01-02 03:04:05';
const SEED = 7;

// ------------------------------------------------------------------------------------
// The desktop player's saves for the same events.

const EVENTS = [
  'until-idle',
  'dialog press ＯＫ',  // the reader's name, as the demo offers it
  'until-idle', 'click 400 300',
  'until-idle', 'click 400 300',
  'until-idle', 'click 400 300',
  'until-idle', 'click 400 300',
  'until-idle',
  'key s',
  'dialog row 0',
  'dialog press セーブ',
  'until-idle',
];

function nativeSaves(work) {
  const saveDir = path.join(work, 'native-saves');
  fs.writeFileSync(path.join(work, 'events.txt'), EVENTS.join('\n') + '\n');
  const r = spawnSync('faketime', ['-f', SAVED_AT, nativePlayer, '--headless', '--game', demoDir,
    '--save-dir', saveDir, '--settings', path.join(work, 'native.ini'), '--seed', String(SEED),
    '--events', path.join(work, 'events.txt')], {
    env: { ...process.env, TZ: 'UTC', FAKETIME_DONT_FAKE_MONOTONIC: '1' }, encoding: 'utf8',
  });
  if (r.status !== 0) throw new Error(`the native player failed (${r.status}): ${r.stderr}`);
  return saveDir;
}

function filesUnder(dir, prefix = '') {
  const out = {};
  for (const name of fs.readdirSync(dir)) {
    const p = path.join(dir, name);
    if (fs.statSync(p).isDirectory()) Object.assign(out, filesUnder(p, prefix + name + '/'));
    else out[prefix + name] = fs.readFileSync(p);
  }
  return out;
}

// ------------------------------------------------------------------------------------
// Driving the page.

async function firstPixel(page) {
  await pixelShown(page);
  return page.evaluate(() => window.torvan.firstPixelMs);
}

async function rendererMemory(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let kb = 0;
  for (const p of processInfo.filter((p) => p.type === 'renderer')) {
    try {
      const status = fs.readFileSync(`/proc/${p.id}/status`, 'utf8');
      kb = Math.max(kb, Number(/VmRSS:\s+(\d+)/.exec(status)[1]));
    } catch (e) { /* gone */ }
  }
  return kb * 1024;
}


// A game the page cannot open says why on the page: a truncated ZIP, a folder without
// the scenario archive, and (once the engine runs) a damaged archive.
async function startPageProblems(context, base, work) {
  const page = await context.newPage();
  const demoZip = fflate.zipSync({ 'game/qz_data.tvn': fs.readFileSync(path.join(demoDir, 'qz_data.tvn')) });
  const truncated = path.join(work, 'truncated.zip');
  fs.writeFileSync(truncated, demoZip.subarray(0, Math.floor(demoZip.length / 2)));
  const noGame = path.join(work, 'no-game');
  fs.mkdirSync(noGame, { recursive: true });
  fs.writeFileSync(path.join(noGame, 'readme.txt'), 'not a game');
  const damaged = path.join(work, 'damaged.zip');
  const garbage = new Uint8Array(4096).map((_, i) => (i * 37) & 0xff);
  fs.writeFileSync(damaged, fflate.zipSync({ 'qz_data.tvn': garbage }));

  const cases = [
    ['a truncated ZIP', '#zip-file', truncated, /damaged or incomplete/],
    ['a folder without qz_data.tvn', '#folder-files', noGame, /no qz_data\.tvn/],
  ];
  for (const [what, input, file, expected] of cases) {
    await page.goto(base + '?start');
    await page.locator(input).setInputFiles(file);
    const problem = page.locator('#problem');
    await problem.waitFor({ state: 'visible', timeout: 10000 }).catch(() => {});
    const text = (await problem.isVisible()) ? await problem.textContent() : '';
    check(expected.test(text), `${what} is explained on the start page (“${text.split('\n')[0]}”)`);
  }
  // A damaged archive: the engine's own message, in a box on the page, then the end page.
  await page.goto(base + '?start');
  await page.locator('#zip-file').setInputFiles(damaged);
  const box = page.locator('#modals .message');
  const shown = await box.waitFor({ timeout: 60000 }).then(() => true, () => false);
  const said = shown ? (await box.textContent()).trim() : '';
  check(shown && said.length > 2, `a damaged archive shows the engine's message (“${said.slice(0, 60)}”)`);
  await page.close();
}


async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'torvan-browser-'));
  const server = await serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  const context = await launch(path.join(work, 'profile'),
                               { args: ['--autoplay-policy=no-user-gesture-required'] });
  const browser = context.browser() || null;
  const page = context.pages()[0] || await context.newPage();
  reportErrors(page);
  await page.clock.setFixedTime(new Date(SAVED_AT.replace(' ', 'T') + 'Z'));
  const perf = {};
  if (problemsOnly) {
    try {
      await startPageProblems(context, `http://127.0.0.1:${server.address().port}/`, work);
    } finally {
      await context.close();
      server.close();
    }
    return tally.failures;
  }
  try {
    // The first visit: the demo from the start page.
    // Times on this side's clock: the page's own is held still for the saves' time stamps.
    await page.goto(url);
    const openedAt = Date.now();
    await page.getByRole('button', { name: 'Play the demo' }).click();
    await firstPixel(page);
    perf.firstVisitMs = Date.now() - openedAt;

    // The name dialog, in HTML; then the first pages, clicked through, and the memory
    // at the first page.
    await page.locator('#modals button', { hasText: /^ＯＫ$/ }).click({ timeout: 60000 });
    await untilIdle(page);
    perf.wasmBytes = await page.evaluate(() => window.torvan.memoryBytes());
    perf.tabBytes = browser ? await rendererMemory(browser) : 0;
    for (let i = 0; i < 4; i++) {
      await clickScene(page, 400, 300);
      await untilIdle(page);
    }

    // S opens the save list; the first row, then its main button.
    await page.keyboard.press('s');
    const list = page.locator('#modals .list tbody tr').first();
    await list.waitFor();
    await list.click();
    await page.locator('#modals button', { hasText: /^セーブ$/ }).click();
    const saved = await untilIdle(page);
    await page.evaluate(() => window.torvan.synced());

    // The desktop's saves for the same events, beside the page's export.
    await page.evaluate(() => { window.torvan.keep(); });
    await untilIdle(page);
    await page.evaluate(() => window.torvan.synced());
    const exported = fflate.unzipSync(new Uint8Array(await page.evaluate(
      () => Array.from(window.torvan.exportSaves()))));
    const native = filesUnder(nativeSaves(work));
    for (const name of Object.keys(native).sort()) {
      const ours = exported[name];
      const same = ours && Buffer.compare(Buffer.from(ours), native[name]) === 0;
      check(same, `exported ${name} is byte-identical to the desktop player's`);
      if (!same && ours) {
        const diff = [];
        for (let i = 0; i < Math.max(ours.length, native[name].length) && diff.length < 8; i++)
          if (ours[i] !== native[name][i]) diff.push(`${i}: ${ours[i]} vs ${native[name][i]}`);
        console.error(`  ${name}: ${ours.length} vs ${native[name].length} bytes; first differences ${diff.join(', ')}`);
        fs.writeFileSync(path.join(work, 'page-' + name.replace(/\//g, '_')), ours);
      }
    }
    check(Object.keys(native).length > 0 && 'kaiso.dat' in native,
          'the desktop player wrote its saves and global data');

    // Reload: the page starts the remembered demo at once; the save loads.
    const reloadedAt = Date.now();
    await page.reload();
    await firstPixel(page);
    perf.reloadMs = Date.now() - reloadedAt;
    // The demo asks the reader's name at every start.
    await page.locator('#modals button', { hasText: /^ＯＫ$/ }).click({ timeout: 60000 });
    await untilIdle(page);
    const loaded = await loadFirstSlot(page);
    check(restored(loaded) === restored(saved), 'the state after reload and load is the one saved');
    for (const k of RESTORED)
      if (JSON.stringify(loaded[k]) !== JSON.stringify(saved[k]))
        console.error(`  ${k}: saved ${JSON.stringify(saved[k])}, loaded ${JSON.stringify(loaded[k])}`.slice(0, 700));
    await startPageProblems(context, `http://127.0.0.1:${server.address().port}/`, work);
  } finally {
    await context.close();
    server.close();
  }
  console.log(`start-up to the first scene pixel: ${perf.firstVisitMs?.toFixed(0)} ms (first visit), ` +
              `${perf.reloadMs?.toFixed(0)} ms (next visit); memory at the first page: ` +
              `${(perf.tabBytes / 2 ** 20).toFixed(0)} MiB tab, ${(perf.wasmBytes / 2 ** 20).toFixed(0)} MiB ` +
              'engine memory');
  if (perfFile) writePerformance(perfFile, perf);
  return tally.failures;
}

// The browser's rows of the performance table, rewritten between their markers.
function writePerformance(file, perf) {
  const mib = (b) => `${(b / 2 ** 20).toFixed(0)} MiB`;
  const table = [
    '<!-- browser-test: begin -->',
    '| figure | now |',
    '|---|---|',
    `| start-up to the first scene pixel, first visit | ${perf.firstVisitMs.toFixed(0)} ms |`,
    `| start-up to the first scene pixel, next visit | ${perf.reloadMs.toFixed(0)} ms |`,
    `| the tab's memory at the first page (renderer, resident) | ${mib(perf.tabBytes)} |`,
    `| the engine's memory at the first page (WebAssembly heap) | ${mib(perf.wasmBytes)} |`,
    '<!-- browser-test: end -->',
  ].join('\n');
  const text = fs.readFileSync(file, 'utf8');
  fs.writeFileSync(file, text.replace(/<!-- browser-test: begin -->[\s\S]*<!-- browser-test: end -->/, table));
}

main().then((f) => {
  console.log(`browser: ${tally.passes} passed, ${f} failed`);
  process.exit(f ? 1 : 0);
}, (e) => {
  console.error(e);
  console.log(`browser: ${tally.passes} passed, ${tally.failures + 1} failed`);
  process.exit(1);
});
