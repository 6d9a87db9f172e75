// "Open the full dialog…": the extension script as Inkscape runs it starts the studio on the
// drawing and its selection with the filter's dialog open, the browser (Debian's Chromium, as
// the browser tests drive it) works the dialog, and OK brings the result back into Inkscape's
// document; Cancel gives back nothing. The browser's address comes through $BROWSER, as Python's
// webbrowser module hands it to the user's browser.
import { execFileSync, spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { BUILD, KELVO, launchBrowser } from '../browser/harness.js';

const work = mkdtempSync(path.join(os.tmpdir(), 'full-dialog-test-'));
const profile = path.join(work, 'profile');
const drawing = path.join(work, 'drawing.svg');
let browser;

before(async () => {
  execFileSync(KELVO, ['inkscape', 'install', '--user'], { env: { ...process.env, INKSCAPE_PROFILE_DIR: profile } });
  copyFileSync(path.join(import.meta.dirname, 'drawing.svg'), drawing);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  rmSync(work, { recursive: true, force: true });
});

// Runs the extension's script on the drawing with `box` selected; `work` gets the page once
// the studio shows the dialog. Resolves to the script's exit status and output.
async function fullDialog(filter, work) {
  const addressFile = path.join(path.dirname(drawing), `${filter}-address`);
  const recorder = path.join(path.dirname(drawing), `${filter}-browser.sh`);
  writeFileSync(recorder, `#!/bin/sh\necho "$1" > '${addressFile}'\n`);
  chmodSync(recorder, 0o755);
  const script = path.join(profile, 'extensions', 'kelvo', 'kelvo_inkscape.py');
  const child = spawn('/usr/bin/python3', [script, `--kelvo=${KELVO}`, `--filter=${filter}`, '--studio=true', '--id=box', drawing], {
    env: { ...process.env, PYTHONPATH: '/usr/share/inkscape/extensions', BROWSER: recorder },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = once(child, 'exit');
  for (let tries = 0; !existsSync(addressFile) && tries < 300; tries += 1) await new Promise((r) => setTimeout(r, 100));
  assert.ok(existsSync(addressFile), `no browser was started: ${stderr}`);
  const page = await browser.newPage({ viewport: { width: 1680, height: 1000 } });
  page.setDefaultTimeout(30000);
  await page.goto(readFileSync(addressFile, 'utf8').trim());
  await page.waitForSelector('#dock .dialog');
  await work(page);
  const [code] = await exited;
  await page.close();
  return { code, stdout, stderr };
}

test('OK brings the filter\'s result back into the document Inkscape gave', async () => {
  const { code, stdout, stderr } = await fullDialog('quadrel', async (page) => {
    await page.screenshot({ path: path.join(BUILD, 'inkscape-full-dialog-quadrel.png') });
    // OK, as the dialog's default button (Quadrel's own OK button shows disabled until the
    // settings change, and confirms all the same).
    await page.locator('#dock .dialog-name').click();
    await page.keyboard.press('Enter');
  });
  assert.equal(code, 0, stderr);
  assert.equal(stderr, '');
  // Quadrel's grid is in the current layer and its definition path is gone; the rest is there.
  const layer = stdout.slice(stdout.indexOf('id="layer1"'), stdout.indexOf('id="layer2"'));
  assert.ok((layer.match(/<path /g) || []).length > 4, layer.slice(0, 400));
  assert.doesNotMatch(stdout, /id="box"/);
  for (const kept of ['id="title"', 'Spring &amp; summer', 'id="photo"', 'clip-path="url(#round)"', 'id="guide2"', 'id="wave"'])
    assert.ok(stdout.includes(kept), kept);
});

test('Cancel gives nothing back: the document stays as it was', async () => {
  const { code, stdout, stderr } = await fullDialog('chromble', async (page) => {
    await page.locator('#dock button.item', { hasText: 'Cancel' }).click();
  });
  assert.equal(code, 0, stderr);
  assert.equal(stdout, '', 'no document comes back');
});
