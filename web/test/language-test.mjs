// The demo's English pack in a real browser (Debian's Chromium, driven by playwright-core):
// the popup menu offers it, choosing it names the tool strip's buttons in English and the
// story reads on; with one of its PO files damaged the engine says so once, in the
// console, and the story still shows (the original text), never a blank page.
//
//   node web/test/language-test.mjs PAGE_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { acceptName, check, clickScene, launch, serve, tally, untilIdle } from './driver.mjs';

const [pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: language-test.mjs PAGE_DIR');
  process.exit(2);
}
const DAMAGED_PO = '/demo/tl/en/main.po';

// One PO file of the pack ending inside a string.
function damagePo(rel, bytes) {
  if (rel !== DAMAGED_PO) return null;
  return Buffer.concat([bytes(), Buffer.from('msgid "an unfinished string\n')]);
}

// Plays the demo to its first page, picks English from the popup menu and reads on a page.
// Returns what the engine said on stderr (the console's warnings).
async function readInEnglish(damaged) {
  const server = await serve(pageDir, damaged ? damagePo : null);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'torvan-language-'));
  const context = await launch(profile);
  const page = context.pages()[0] || (await context.newPage());
  const warnings = [];
  page.on('console', (m) => { if (m.type() === 'warning') warnings.push(m.text()); });
  page.on('pageerror', (e) => check(false, `no error in the page (${e.message})`));
  const label = damaged ? 'with a damaged PO file' : 'the English pack';
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=7&mute`);
    await page.getByRole('button', { name: 'Play the demo' }).click();
    await acceptName(page);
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
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return warnings;
}

async function main() {
  const clean = await readInEnglish(false);
  check(!clean.some((w) => /translation|\.po\b/.test(w)),
        `the English pack is read without a warning (${clean.join(' | ') || 'none'})`);
  const damaged = (await readInEnglish(true)).filter((w) => w.includes('main.po'));
  check(damaged.length === 1 && /its lines are shown in the original/.test(damaged[0]),
        `a damaged main.po gives one warning (${damaged.join(' | ') || 'none'})`);
  return tally.failures;
}

main().then((n) => process.exit(n ? 1 : 0), (e) => {
  console.error(e);
  process.exit(1);
});
