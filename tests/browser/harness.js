// Starts `kelvo studio` and Chromium for the browser tests: the real program, the real
// plug-ins, the system's Chromium driven by Playwright.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { once } from 'node:events';
import path from 'node:path';
import { chromium } from 'playwright-core';
import assert from 'node:assert/strict';
import { after, before } from 'node:test';

export const BUILD = process.env.KELVO_BUILD_DIR || path.resolve(import.meta.dirname, '../../build');
export const KELVO = path.join(BUILD, 'kelvo');
export const BROWSER = process.env.KELVO_CHROMIUM || '/usr/bin/chromium';

// Each studio a user of its own: settings and recovery files in folders of its own, so that no
// studio starts from another's (a test that wants them shared sets them in process.env).
const userFolders = mkdtempSync(path.join(tmpdir(), 'kelvo-browser-'));
process.on('exit', () => rmSync(userFolders, { recursive: true, force: true }));
let users = 0;
export function studioEnvironment() {
  const user = path.join(userFolders, String(++users));
  return {
    ...process.env,
    XDG_CONFIG_HOME: process.env.XDG_CONFIG_HOME ?? path.join(user, 'config'),
    XDG_STATE_HOME: process.env.XDG_STATE_HOME ?? path.join(user, 'state'),
  };
}

// The studio's process and its address (with the run's token).
export async function startStudio(args = []) {
  const child = spawn(KELVO, ['studio', ...args, '--seed', '1'], { stdio: ['ignore', 'pipe', 'pipe'], env: studioEnvironment() });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  let stdout = '';
  const address = await new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      stdout += chunk;
      const found = stdout.match(/http:\/\/\S+\?token=[0-9a-f]+/);
      if (found) resolve(found[0]);
    });
    child.on('exit', (code) => reject(new Error(`kelvo studio exited with ${code}: ${stderr}`)));
  });
  const url = new URL(address);
  return {
    child,
    address,
    origin: url.origin,
    token: url.searchParams.get('token'),
    stderr: () => stderr,
    async stop() {
      if (child.exitCode !== null) return child.exitCode;
      child.kill('SIGINT');
      const [code] = await once(child, 'exit');
      return code;
    },
  };
}

// Chromium as the system installs it; a missing browser fails the tests, never skips them.
export async function launchBrowser() {
  if (!existsSync(BROWSER)) throw new Error(`no Chromium at ${BROWSER}: run tools/install-deps.sh`);
  return chromium.launch({
    executablePath: BROWSER,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// A page on the studio, loaded and showing the document.
export async function openPage(browser, studio, { viewport = { width: 1680, height: 1000 }, timeout = 30000 } = {}) {
  const page = await browser.newPage({ viewport });
  page.setDefaultTimeout(timeout);
  page.on('pageerror', (error) => { throw error; });
  await page.goto(studio.address);
  await page.waitForSelector('#view[data-revision]');
  return page;
}

export async function openFilter(page, name) {
  await page.click('#filter-menu .menu-title');
  await page.click(`#filter-menu [data-filter="${name}"]`);
  await page.waitForSelector('#dock .dialog');
}

export const item = (page, id) => page.locator(`#dock [data-item="${id}"]`);

// The document as the studio exports it.
export async function exportJson(page) {
  return page.evaluate(async () => (await fetch('/api/export?format=json')).json());
}

// Waits until every action the page sent has been answered and the view drawn.
export async function settled(page) {
  await page.waitForFunction(() => !document.body.classList.contains('busy'));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// A menu's command, answered and drawn.
export async function menu(page, name, commandName) {
  await page.click(`#${name}-menu .menu-title`);
  await page.click(`#${name}-menu [data-command="${commandName}"]`);
  await settled(page);
}

// Where an artwork point (y up from the page's lower left) is on the screen.
export function screenPoint(page, point) {
  return page.evaluate(([x, y]) => {
    const view = document.querySelector('#view');
    const at = view.createSVGPoint();
    at.x = x;
    at.y = Number(document.querySelector('#art').getAttribute('height')) - y;
    const screen = at.matrixTransform(view.getScreenCTM());
    return [screen.x, screen.y];
  }, point);
}

// A drag in the view from one artwork point to another, with keys held (Shift, Alt).
export async function drag(page, from, to, { keys = [], steps = 6 } = {}) {
  const [x0, y0] = await screenPoint(page, from);
  const [x1, y1] = await screenPoint(page, to);
  for (const key of keys) await page.keyboard.down(key);
  await page.mouse.move(x0, y0);
  await page.mouse.down();
  await page.mouse.move(x1, y1, { steps });
  await page.mouse.up();
  for (const key of keys) await page.keyboard.up(key);
  await settled(page);
}

// A click in the view at an artwork point, with keys held.
export async function clickAt(page, point, { keys = [] } = {}) {
  const [x, y] = await screenPoint(page, point);
  for (const key of keys) await page.keyboard.down(key);
  await page.mouse.click(x, y);
  for (const key of keys) await page.keyboard.up(key);
  await settled(page);
}

// Keys pressed on the page itself (not in a field that kept the focus), answered and drawn.
export async function keys(page, combination) {
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press(combination);
  await settled(page);
}

// A rectangle drawn with the rectangle tool, then back to the select tool.
export async function rectangle(page, from, to) {
  await keys(page, 'r');
  await drag(page, from, to);
  await keys(page, 'v');
}

// OK pressed with Enter, the dialog gone and the result drawn.
export async function okDialog(page) {
  await page.locator('#dock .dialog-name').click();
  await page.keyboard.press('Enter');
  await page.waitForSelector('#dock .dialog', { state: 'detached' });
  await settled(page);
}

// A studio, Chromium and a page on it for the tests of one describe block: started before them
// (`opened` receives the three), closed after them; the studio must then stop cleanly.
export function useStudio(args, opened) {
  let studio;
  let browser;
  before(async () => {
    studio = await startStudio(args);
    browser = await launchBrowser();
    await opened({ studio, browser, page: await openPage(browser, studio) });
  });
  after(async () => {
    await browser?.close();
    if (studio) assert.equal(await studio.stop(), 0, studio.stderr());
  });
}

// A client of the studio's API as its page is: the token's cookie, the page's origin and header.
export async function connect(studio) {
  const first = await fetch(studio.address, { redirect: 'manual' });
  const cookie = first.headers.get('set-cookie').split(';')[0];
  const headers = { cookie, origin: studio.origin, 'x-kelvo': '1', 'content-type': 'application/json' };
  return {
    origin: studio.origin,
    headers,
    async get(route) {
      return (await fetch(studio.origin + route, { headers })).json();
    },
    async text(route) {
      return (await fetch(studio.origin + route, { headers })).text();
    },
    async post(route, body = {}) {
      const answer = await fetch(studio.origin + route, { method: 'POST', headers, body: JSON.stringify(body) });
      return answer.json();
    },
  };
}

// Polls `check` until it gives something (errors count as not yet), or fails after `timeout` ms.
export async function eventually(what, check, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch { /* not answering yet */ }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
