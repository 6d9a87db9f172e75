// The studio's server: only the run's token and the loopback address open it; a page on another
// loopback port (which shares the cookie) can neither post nor fetch through the user's browser;
// About dialogs; downloads of every format; a clean stop on Ctrl-C.
import { describe, it } from 'node:test';
import http from 'node:http';
import assert from 'node:assert/strict';
import { exportJson, openFilter, useStudio } from './harness.js';

function get(origin, pathname, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request(`${origin}${pathname}`, { headers }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body }));
    });
    request.on('error', reject);
    request.end();
  });
}

describe('the studio server', () => {
  let studio;
  let browser;
  let page;

  useStudio([], (opened) => ({ studio, browser, page } = opened));

  it('refuses requests without the token, with a wrong one, or for another host', async () => {
    // The cookie is named after the port: a studio on another port of the machine keeps its own.
    const name = `kelvo-token-${new URL(studio.origin).port}`;
    const cookie = { Cookie: `${name}=${studio.token}` };
    assert.equal((await get(studio.origin, '/api/state')).status, 403);
    assert.equal((await get(studio.origin, '/?token=0123456789abcdef0123456789abcdef')).status, 403);
    assert.equal((await get(studio.origin, '/api/state', { Cookie: `${name}=wrong` })).status, 403);
    assert.equal((await get(studio.origin, '/api/state', { Cookie: `kelvo-token-1=${studio.token}` })).status, 403);
    assert.equal((await get(studio.origin, '/api/state', { ...cookie, Host: 'attacker.example:80' })).status, 403);
    assert.equal((await get(studio.origin, '/api/state?client=x', cookie)).status, 200);
    const first = await get(studio.origin, `/?token=${studio.token}`);
    assert.equal(first.status, 303);
    assert.match(first.headers['set-cookie'][0], new RegExp(`^${name}=${studio.token}; .*HttpOnly; SameSite=Strict`));
    // A page of the studio without the token is refused too.
    const stranger = await browser.newPage();
    const response = await stranger.goto(`${studio.origin}/`);
    assert.equal(response.status(), 403);
    await stranger.close();
  });

  it('acts on nothing a page on another loopback port sends through the user\'s browser', async () => {
    // The other page shares the studio's cookie (ports do not part sites). It posts a form to
    // itself, answered with a 307 to the studio's /api/new, posts there directly, and loads the
    // state as an image: none of it may replace the drawing or close the open dialog.
    await openFilter(page, 'KV07_Tessivo');
    const before = await exportJson(page);
    const asked = [];
    const answers = [];
    const attacker = http.createServer((request, response) => {
      if (request.url === '/go') {
        response.writeHead(307, { Location: `${studio.origin}/api/new` });
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(`<!doctype html><body>
        <form id="f" method="POST" action="/go"><input name="width" value="100"></form>
        <script>
          const image = new Image();
          image.onload = image.onerror = () =>
            fetch('${studio.origin}/api/new', { method: 'POST', mode: 'no-cors', body: '{"width":100,"height":100}' })
              .finally(() => document.getElementById('f').submit());
          image.src = '${studio.origin}/api/state?client=x';
        </script></body>`);
    });
    await new Promise((resolve) => attacker.listen(0, '127.0.0.1', resolve));
    // The user's browser: the studio's cookie is in it.
    const context = await browser.newContext();
    await context.addCookies(await page.context().cookies());
    const other = await context.newPage();
    try {
      other.on('request', (request) => {
        if (request.url().startsWith(studio.origin)) asked.push(new URL(request.url()).pathname);
      });
      other.on('response', (response) => {
        if (response.url().startsWith(studio.origin)) answers.push([new URL(response.url()).pathname, response.status()]);
      });
      const redirected = other.waitForResponse((response) => response.url() === `${studio.origin}/api/new` &&
                                                             response.request().method() === 'POST' &&
                                                             response.request().isNavigationRequest(), { timeout: 15000 });
      await other.goto(`http://127.0.0.1:${attacker.address().port}/`, { waitUntil: 'commit' });
      assert.equal((await redirected).status(), 403);
    } finally {
      await context.close();
      attacker.closeAllConnections();  // the browser keeps its connections alive
      await new Promise((resolve) => attacker.close(resolve));
    }
    try {
      assert.deepEqual(asked, ['/api/state', '/api/new', '/api/new']);
      // (The image's answer may be blocked before it reaches the page; the studio refuses it all the same.)
      for (const [pathname, status] of answers) assert.equal(status, 403, `${pathname} answered ${status}`);
      assert.deepEqual(await exportJson(page), before);
      assert.equal(await page.locator('#dock .dialog').count(), 1, 'the dialog is still open');
    } finally {
      await page.keyboard.press('Escape');
    }
  });

  it('shows each plug-in\'s About dialog as a dialog', async () => {
    await page.click('#about-menu .menu-title');
    await page.click('#about-menu [data-filter="KV07_Volutia"]');
    const dialog = page.locator('#modal-layer .dialog');
    await dialog.waitFor();
    assert.match(await dialog.locator('.dialog-name').innerText(), /Volutia/);
    assert.ok((await dialog.locator('.text').count()) > 0);
    await dialog.locator('button').click();
    assert.equal(await page.locator('#modal-layer').isHidden(), true);
  });

  it('downloads the document in every format', async () => {
    for (const [format, magic] of [['svg', '<?xml'], ['json', '{'], ['pdf', '%PDF'], ['png', '\x89PNG']]) {
      await page.click('#export-menu .menu-title');
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#export-menu a[data-format="${format}"]`)]);
      assert.equal(download.suggestedFilename(), `Untitled.${format}`, "a new drawing's downloads take its name");
      const stream = await download.createReadStream();
      const chunks = [];
      for await (const chunk of stream) chunks.push(chunk);
      assert.equal(Buffer.concat(chunks).subarray(0, magic.length).toString('latin1'), magic);
    }
    const bad = await page.evaluate(async () => (await fetch('/api/export?format=png&dpi=0')).status);
    assert.equal(bad, 400);
  });
});
