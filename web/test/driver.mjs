// What the browser tests share: a loopback server for the page, Debian's Chromium with a
// fresh profile, the engine's state dump, and the tally of checks.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.wasm': 'application/wasm', '.ttf': 'font/ttf',
};

// The page's folder on 127.0.0.1, on a port of the system's choosing. `alter`, when given,
// may serve other bytes for a path (a test's damaged file): it gets the path and the file's
// bytes and returns the bytes to send, or null for the file as it is.
export function serve(dir, alter = null) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, path.normalize(rel === '/' ? '/index.html' : rel));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    const altered = alter && alter(rel, () => fs.readFileSync(file));
    if (altered) res.end(altered);
    else fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Headless Chromium with its own profile folder (so IndexedDB lasts across reloads).
// Extra options go to Playwright (hasTouch), extra flags to the browser.
export function launch(profile, { args = [], ...options } = {}) {
  return chromium.launchPersistentContext(profile, {
    executablePath: process.env.TORVAN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    timezoneId: 'UTC',
    viewport: { width: 1024, height: 768 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           ...args],
    ...options,
  });
}

export async function dump(page) {
  return JSON.parse(await page.evaluate(() => window.torvan.dump()));
}

// Waits until the story waits for the reader, as the headless runner's until-idle does.
export async function untilIdle(page, ms = 60000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const d = await dump(page);
    if (d.waitingForPlayer) return d.state;
    await page.waitForTimeout(100);
  }
  throw new Error('the story never waited for the reader');
}

// A scene pixel's place in the page's viewport.
export function scenePoint(page, x, y) {
  return page.evaluate(([sx, sy]) => window.torvan.page.sceneToPage(sx, sy), [x, y]);
}

export async function clickScene(page, x, y, button = 'left') {
  const at = await scenePoint(page, x, y);
  await page.mouse.click(at.x, at.y, { button });
}

export function firstPixel(page) {
  return page.waitForFunction(() => window.torvan && window.torvan.firstPixelMs !== null, null,
                              { timeout: 60000 });
}

// The demo's name dialog, which it shows at every start.
export async function acceptName(page) {
  await page.locator('#modals button', { hasText: /^ＯＫ$/ }).click({ timeout: 60000 });
  return untilIdle(page);
}

// What a load brings back: where the story stands and everything it keeps.
export const RESTORED = ['scenario', 'strings', 'val', 'flg', 'g', 't', 'evr', 'chapterTitle',
                         'gameMode', 'choiceState'];
export function restored(state) {
  return JSON.stringify(Object.fromEntries(RESTORED.map((k) => [k, state[k]])));
}

// The tool strip's load list, its first slot loaded; the state once the story waits again.
export async function loadFirstSlot(page) {
  await page.locator('#strip [data-tool="1"]').click();
  const row = page.locator('#modals .list tbody tr').first();
  await row.waitFor();
  await row.click();
  await page.locator('#modals button', { hasText: /^ロード$/ }).click();
  // A load may ask first.
  const ok = page.locator('#modals .message button', { hasText: 'OK' });
  if (await ok.isVisible({ timeout: 1500 }).catch(() => false)) await ok.click();
  return untilIdle(page);
}

export function reportErrors(page) {
  page.on('pageerror', (e) => console.error('page error:', e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.error('console:', m.text()); });
}

export const tally = { passes: 0, failures: 0 };
export function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (ok) tally.passes++;
  else tally.failures++;
}
