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
