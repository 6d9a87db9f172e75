// The studio's server: only the run's token and the loopback address open it; a page on another
// loopback port (which shares the cookie) can neither post nor fetch through the user's browser;
// About dialogs; downloads of every format; a clean stop on Ctrl-C.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { exportJson, openFilter, settled, useStudio } from './harness.js';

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
    const cookie = { Cookie: `kelvo-token=${studio.token}` };
    assert.equal((await get(studio.origin, '/api/state')).status, 403);
    assert.equal((await get(studio.origin, '/?token=0123456789abcdef0123456789abcdef')).status, 403);
    assert.equal((await get(studio.origin, '/api/state', { Cookie: 'kelvo-token=wrong' })).status, 403);
    assert.equal((await get(studio.origin, '/api/state', { ...cookie, Host: 'attacker.example:80' })).status, 403);
    assert.equal((await get(studio.origin, '/api/state?client=x', cookie)).status, 200);
    const first = await get(studio.origin, `/?token=${studio.token}`);
    assert.equal(first.status, 303);
    assert.match(first.headers['set-cookie'][0], /HttpOnly; SameSite=Strict/);
    // A page of the studio without the token is refused too.
    const stranger = await browser.newPage();
    const response = await stranger.goto(`${studio.origin}/`);
    assert.equal(response.status(), 403);
    await stranger.close();
  });

  it('refuses a form posted through another loopback port and an image of its API', async () => {
    // The user's browser: the studio's page with a dialog open, and the other page beside it.
    const context = await browser.newContext({ viewport: { width: 1680, height: 1000 } });
    const own = await context.newPage();
    await own.goto(studio.address);
    await own.waitForSelector('#view[data-revision]');
    await openFilter(own, 'KV07_Tessivo');
    const before = await exportJson(own);
    // The other page: a form that posts to its own server, which redirects the post (307) to the
    // studio, and images of the studio's API. The browser sends the studio's cookie with both.
    const other = http.createServer((request, response) => {
      if (request.url === '/go') {
        response.writeHead(307, { Location: `${studio.origin}/api/new` });
        return response.end();
      }
      response.setHeader('Content-Type', 'text/html');
      response.end(`<img src="${studio.origin}/api/state?client=other"><img src="${studio.origin}/api/export?format=svg">
        <form method="post" action="/go"><input name="page" value="A5"></form>
        <script>setTimeout(() => document.forms[0].submit(), 300)</script>`);
    });
    await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
    const attacker = await context.newPage();
    // The images' answers are hidden from the page (the browser blocks them as opaque), so what
    // counts is that they were asked for and changed nothing.
    const asked = new Set();
    attacker.on('request', (request) => {
      if (request.url().startsWith(studio.origin)) asked.add(new URL(request.url()).pathname);
    });
    const posted = attacker.waitForResponse(`${studio.origin}/api/new`);
    await attacker.goto(`http://127.0.0.1:${other.address().port}/`);
    assert.equal((await posted).status(), 403);
    assert.deepEqual([...asked].sort(), ['/api/export', '/api/new', '/api/state']);
    await attacker.close();
    other.close();
    // The studio's page still has its dialog and its drawing.
    assert.equal(await own.locator('#dock .dialog').count(), 1);
    assert.deepEqual(await exportJson(own), before);
    await own.keyboard.press('Escape');
    await own.waitForSelector('#dock .dialog', { state: 'detached' });
    await settled(own);
    await context.close();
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
