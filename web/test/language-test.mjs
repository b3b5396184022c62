// The demo's English pack in a real browser (Debian's Chromium, driven by playwright-core):
// the popup menu offers it, choosing it names the tool strip's buttons in English and the
// story reads on; with one of its PO files damaged the engine says so once, in the
// console, and the story still shows (the original text), never a blank page.
//
//   node web/test/language-test.mjs PAGE_DIR
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: language-test.mjs PAGE_DIR');
  process.exit(2);
}
const DAMAGED_PO = '/demo/tl/en/main.po';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.wasm': 'application/wasm', '.ttf': 'font/ttf',
};
// The page on loopback; with `damaged`, one PO file of the pack ends inside a string.
function serve(dir, damaged) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, path.normalize(rel === '/' ? '/index.html' : rel));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    if (damaged && rel === DAMAGED_PO) {
      res.end(Buffer.concat([fs.readFileSync(file), Buffer.from('msgid "an unfinished string\n')]));
      return;
    }
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures++;
}

async function untilIdle(page, ms = 60000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const d = JSON.parse(await page.evaluate(() => window.torvan.dump()));
    if (d.waitingForPlayer) return;
    await page.waitForTimeout(100);
  }
  throw new Error('the story never waited for the reader');
}

async function clickScene(page, x, y, button = 'left') {
  const at = await page.evaluate(([sx, sy]) => window.torvan.page.sceneToPage(sx, sy), [x, y]);
  await page.mouse.click(at.x, at.y, { button });
}

// Plays the demo to its first page, picks English from the popup menu and reads on a page.
// Returns what the engine said on stderr (the console's warnings).
async function readInEnglish(browser, damaged) {
  const server = await serve(pageDir, damaged);
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
  page.on('pageerror', (e) => check(false, `no error in the page (${e.message})`));
  const label = damaged ? 'with a damaged PO file' : 'the English pack';
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=7&mute`);
    await page.getByRole('button', { name: 'Play the demo' }).click();
    await page.locator('#modals button', { hasText: /^ＯＫ$/ }).click({ timeout: 60000 });
    await untilIdle(page);
    await clickScene(page, 400, 300, 'right');
    const english = page.locator('#modals .menu button', { hasText: '言語 / Language: English' });
    check(await english.waitFor({ timeout: 10000 }).then(() => true, () => false),
          `${label}: the popup menu offers “言語 / Language: English”`);
    await english.click();
    await untilIdle(page);
    await clickScene(page, 400, 300);
    await untilIdle(page);
    check(await page.locator('#player').isVisible() && !(await page.locator('#problem').isVisible()),
          `${label}: the story reads on in the page`);
    check((await page.locator('#strip [data-tool="0"]').textContent()) === 'Quit',
          `${label}: the tool strip is named in the pack's words`);
  } finally {
    await context.close();
    server.close();
  }
  return warnings;
}

async function main() {
  const browser = await chromium.launch({
    executablePath: process.env.TORVAN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const clean = await readInEnglish(browser, false);
    check(!clean.some((w) => /translation|\.po\b/.test(w)),
          `the English pack is read without a warning (${clean.join(' | ') || 'none'})`);
    const damaged = (await readInEnglish(browser, true)).filter((w) => w.includes('main.po'));
    check(damaged.length === 1 && /its lines are shown in the original/.test(damaged[0]),
          `a damaged main.po gives one warning (${damaged.join(' | ') || 'none'})`);
  } finally {
    await browser.close();
  }
  return failures;
}

main().then((n) => process.exit(n ? 1 : 0), (e) => {
  console.error(e);
  process.exit(1);
});
