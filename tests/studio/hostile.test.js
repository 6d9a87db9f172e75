// The real studio against hostile clients: each request refused with its status and a one-line
// JSON reason, the document and the start file as they were, the studio answering throughout.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { KELVO, startStudio } from '../browser/harness.js';
import { pageJson, pageRequest, pageTimes, rawRequest, slowClients, tokenCookie } from './clients.js';

const DEMO = path.resolve(import.meta.dirname, '../../tools/demo');
const folder = mkdtempSync(path.join(os.tmpdir(), 'kelvo-hostile-studio-'));
const drawing = path.join(folder, 'shapes.svg');
copyFileSync(path.join(DEMO, 'shapes.svg'), drawing);
after(() => rmSync(folder, { recursive: true, force: true }));

const deep = `{"zoom":${'['.repeat(70000)}${']'.repeat(70000)}}`;
const chunked = (studio, size) => async (socket) => {
  const { host } = new URL(studio.origin);
  socket.write(`POST /api/view HTTP/1.1\r\nHost: ${host}\r\nCookie: ${tokenCookie(studio)}\r\nOrigin: ${studio.origin}\r\n` +
               'X-Kelvo: 1\r\nTransfer-Encoding: chunked\r\n\r\n');
  const chunk = 'x'.repeat(64 * 1024);
  for (let sent = 0; sent < size && !socket.destroyed; sent += chunk.length) {
    socket.write(`${chunk.length.toString(16)}\r\n${chunk}\r\n`);
    await new Promise((resolve) => setImmediate(resolve));
  }
};

// [what, method, path, options, status, the reason's words]; the page's headers unless replaced.
const refused = [
  ['70,000 nested arrays', 'POST', '/api/view', { body: deep }, 400, /nests deeper than 16/],
  ['a form posted through another origin', 'POST', '/api/new', { body: 'a=b', headers: { Origin: 'null', 'X-Kelvo': undefined } }, 403, /own page/],
  ['Origin null with the header', 'POST', '/api/new', { body: {}, headers: { Origin: 'null' } }, 403, /own page/],
  ['another loopback port', 'POST', '/api/new', { body: {}, headers: { Origin: 'http://127.0.0.1:1' } }, 403, /own page/],
  ['no page header', 'POST', '/api/save', { body: {}, headers: { 'X-Kelvo': undefined } }, 403, /own page/],
  ['an <img> of the API', 'GET', '/api/state', { headers: { 'Sec-Fetch-Site': 'same-site' } }, 403, /other pages/],
  ['a GET of a command', 'GET', '/api/new', {}, 405, /takes a POST/],
  ['no token', 'POST', '/api/new', { body: {}, headers: { Cookie: undefined } }, 403, /token/],
  ['another host name', 'GET', '/api/state', { headers: { Host: 'attacker.example' } }, 403, /own address/],
  ['a seed as a number', 'POST', '/api/seed', { body: { seed: 5 } }, 400, /"seed" must be text/],
  ['a zoom as text', 'POST', '/api/view', { body: { zoom: 'big' } }, 400, /"zoom" must be a number/],
  ['a huge zoom', 'POST', '/api/view', { body: '{"zoom":1e400}' }, 400, /too large/],
  ['a huge margin', 'POST', '/api/fit-page', { body: { margin: 1e300 } }, 400, /"margin" must be a number/],
  ['a filter missing', 'POST', '/api/open', { body: {} }, 400, /"filter" is missing/],
  ['a selection nested', 'POST', '/api/select', { body: { mode: { all: [1] } } }, 400, /"mode" must be one of/],
  ['a point of three', 'POST', '/api/select', { body: { mode: 'point', point: [1, 2, 3] } }, 400, /"point" must be 2 numbers/],
  ['an action without a kind', 'POST', '/api/action', { body: { dialog: '1', seq: 1 } }, 400, /"kind" is missing/],
  ['an action item as text', 'POST', '/api/action', { body: { dialog: '1', seq: 1, kind: 'click', item: '3' } }, 400, /"item" must be a whole number/],
  ['layer index -1', 'POST', '/api/layer', { body: { index: -1 } }, 400, /"index" must be a whole number/],
  ['a shape drawn from text', 'POST', '/api/draw', { body: { shape: 'rect', from: '0,0', to: [1, 1] } }, 400, /"from" must be 2 numbers/],
  ['a matrix of five', 'POST', '/api/transform', { body: { matrix: [1, 0, 0, 1, 0] } }, 400, /"matrix" must be 6 numbers/],
  ['a rotation past any turn', 'POST', '/api/transform', { body: { rotate: 1e300, origin: [0, 0] } }, 400, /"rotate" must be a number/],
  ['an unknown edit', 'POST', '/api/edit', { body: { op: 'format-disk' } }, 400, /"op" must be one of delete/],
  ['a file name as a number', 'POST', '/api/save-as', { body: { name: 7 } }, 400, /"name" must be text/],
  ['an unknown field', 'POST', '/api/undo', { body: { everything: true } }, 400, /unknown field "everything"/],
  ['not JSON', 'POST', '/api/style', { body: '{"fill":' }, 400, /not JSON/],
  ['an echoed 100 KB value', 'POST', '/api/new', { body: { page: 'A'.repeat(100000) } }, 400, /"page" must be text/],
  ['a 65 MiB document announced', 'POST', '/api/open-document', { body: '', headers: { 'Content-Length': String(65 << 20) } }, 413, /larger than/],
  ['a picture of no size', 'GET', '/api/picture', {}, 400, /pixels is W,H/],
  ['a picture past 4096 pixels', 'GET', '/api/picture?pixels=4097,10', {}, 400, /from 1 to 4096/],
  ['a picture of no pixels', 'GET', '/api/picture?pixels=0,10', {}, 400, /from 1 to 4096/],
  ['a picture of three sides', 'GET', '/api/picture?pixels=10,10,10', {}, 400, /not "10,10,10"/],
  ['a picture\'s size in words', 'GET', '/api/picture?pixels=wide,high', {}, 400, /pixels is W,H/],
  ['a picture for another page', 'GET', '/api/picture?pixels=10,10', { headers: { 'Sec-Fetch-Site': 'cross-site' } }, 403, /other pages/],
  ['no such route', 'GET', '/api/nothing', {}, 404, /no such thing/],
  ['a file outside the page', 'GET', '/..%2fCMakeCache.txt', {}, 404, /no such/],
  ['a file not of the page', 'GET', '/index.htm', {}, 404, /no such file/],
];

describe('the studio against hostile requests', () => {
  let studio;
  let startBytes;
  let documentBefore;
  let heartbeat;

  before(async () => {
    studio = await startStudio([drawing]);
    startBytes = readFileSync(drawing);
    documentBefore = (await pageRequest(studio, 'GET', '/api/export?format=svg')).body;
    // A dialog open for the page "owner", kept alive by its heartbeat.
    heartbeat = setInterval(() => pageRequest(studio, 'POST', '/api/heartbeat', { body: {}, client: 'owner' }).catch(() => {}), 500);
    const opened = await pageJson(studio, 'POST', '/api/open', { body: { filter: 'KV07_Tessivo' }, client: 'owner' });
    assert.equal(opened.status, 200, opened.body);
    assert.ok(opened.json.dialog, 'a dialog is open');
  });

  after(async () => {
    clearInterval(heartbeat);
    if (studio) assert.equal(await studio.stop(), 0, studio.stderr());
  });

  it('refuses each with its status and a short JSON reason', async () => {
    for (const [what, method, route, options, status, reason] of refused) {
      const answer = await pageRequest(studio, method, route, options);
      assert.equal(answer.status, status, `${what}: ${answer.body.slice(0, 300)}`);
      const { error } = JSON.parse(answer.body);
      assert.match(error, reason, what);
      assert.ok(error.length < 300 && !error.includes('\n'), `${what}: ${error.slice(0, 100)}…`);
    }
  });

  it('bounds headers and chunked bodies, and answers a too large body with JSON', async () => {
    const host = new URL(studio.origin).host;
    const manyHeaders = Array.from({ length: 1000 }, (_, i) => `X-${i}: ${i}\r\n`).join('');
    for (const [what, text, status] of [
      ['a header of 1 MB', `GET / HTTP/1.1\r\nHost: ${host}\r\nX-Big: ${'x'.repeat(1 << 20)}\r\n\r\n`, 431],
      ['1,000 headers', `GET / HTTP/1.1\r\nHost: ${host}\r\n${manyHeaders}\r\n`, 431],
      ['a chunked body past the limit', chunked(studio, 4 << 20), 413],
      ['not HTTP', 'HELLO\r\n\r\n', 400],
    ]) {
      const answer = await rawRequest(studio, text);
      assert.equal(answer.status, status, what);
      assert.ok(JSON.parse(answer.body).error, what);
    }
  });

  it('refuses to save while a dialog is open, and changes nothing on a GET', async () => {
    const save = await pageJson(studio, 'POST', '/api/save', { body: {} });
    assert.match(save.json.refused, /Close the open dialog first/);
    const looked = await pageJson(studio, 'GET', '/api/state?client=someone-else');
    assert.ok(looked.json.dialog, 'a GET of the state claims nothing: the dialog stays open');
  });

  it('keeps the document and the start file as they were', async () => {
    const after = await pageJson(studio, 'GET', '/api/state?client=owner');
    assert.ok(after.json.dialog, 'the dialog is still open');
    await pageJson(studio, 'POST', '/api/action', {
      body: { dialog: after.json.dialog.serial, seq: 1, kind: 'cancel' }, client: 'owner' });
    assert.equal((await pageJson(studio, 'GET', '/api/state')).json.dialog, null);
    assert.equal((await pageRequest(studio, 'GET', '/api/export?format=svg')).body, documentBefore);
    assert.deepEqual(readFileSync(drawing), startBytes);
  });

  it('answers the page while 200 slow clients hold connections', async () => {
    const slow = await slowClients(studio, 200);
    try {
      const times = await pageTimes(studio);
      console.log(`the page's requests with 200 slow clients (ms): ${JSON.stringify(times)}`);
      assert.equal(slow.open(), 200, 'the slow clients are still connected');
    } finally {
      slow.close();
    }
  });
});

describe('the studio as a process', () => {
  it('stops on SIGTERM at once while slow clients hold connections', async () => {
    const studio = await startStudio([]);
    const slow = await slowClients(studio, 8, 2000);
    const started = performance.now();
    studio.child.kill('SIGTERM');
    const [code] = await once(studio.child, 'exit');
    console.log(`stopped ${Math.round(performance.now() - started)} ms after SIGTERM`);
    slow.close();
    assert.equal(code, 0, studio.stderr());
  });

  it('removes the scratch folders of dead studios at start, and only those', async () => {
    const temporary = mkdtempSync(path.join(os.tmpdir(), 'kelvo-scratch-test-'));
    const dead = spawn('true');
    await once(dead, 'exit');
    const folders = {
      dead: path.join(temporary, `kelvo-studio-${dead.pid}-0123456789ab`),
      live: path.join(temporary, `kelvo-studio-${process.pid}-0123456789ab`),
      unmarked: path.join(temporary, 'kelvo-studio-0123456789ab'),
    };
    for (const folder of Object.values(folders)) mkdirSync(folder);
    writeFileSync(path.join(folders.dead, 'variation-1.svg'), '<svg/>');
    const previous = process.env.TMPDIR;
    process.env.TMPDIR = temporary;
    const studio = await startStudio([]);
    if (previous === undefined) delete process.env.TMPDIR;
    else process.env.TMPDIR = previous;
    assert.equal(existsSync(folders.dead), false);
    assert.equal(existsSync(folders.live), true);
    assert.equal(existsSync(folders.unmarked), true);
    const own = readdirSync(temporary).filter((name) => /^kelvo-studio-\d+-[0-9a-f]{12}$/.test(name) && name !== path.basename(folders.live));
    assert.equal(own.length, 1, 'the studio made a folder of its own');
    assert.equal(await studio.stop(), 0);
    assert.equal(readdirSync(temporary).length, 2, 'its own folder goes when it stops');
    rmSync(temporary, { recursive: true, force: true });
  });

  it('refuses a port in use with one line', async () => {
    const first = await startStudio([]);
    const second = spawn(KELVO, ['studio', '--port', new URL(first.origin).port], { stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    second.stderr.on('data', (chunk) => { stderr += chunk; });
    const [code] = await once(second, 'exit');
    assert.equal(code, 2);
    assert.match(stderr, /^kelvo: studio: cannot listen on 127\.0\.0\.1:\d+: the port is in use\n$/);
    assert.equal(await first.stop(), 0);
  });

  it('warns of other machines only when they can reach it, and prints usable addresses', async () => {
    for (const [host, shown, warns] of [['127.0.0.2', /^http:\/\/127\.0\.0\.2:\d+\//, false],
                                        ['::1', /^http:\/\/\[::1\]:\d+\//, false],
                                        ['0.0.0.0', /^http:\/\/127\.0\.0\.1:\d+\//, true]]) {
      const studio = await startStudio(['--host', host]);
      assert.match(studio.address, shown, host);
      assert.equal(/warning/.test(studio.stderr()), warns, `${host}: ${studio.stderr()}`);
      const opened = await pageRequest(studio, 'GET', `/?token=${studio.token}`);
      assert.equal(opened.status, 303, host);
      assert.equal((await pageRequest(studio, 'GET', '/api/state')).status, 200, host);
      if (host === '0.0.0.0') {
        // By the machine's own address too (asked here over the loopback, as that address names it).
        const own = Object.values(os.networkInterfaces()).flat().find((each) => each.family === 'IPv4' && !each.internal);
        const port = new URL(studio.origin).port;
        if (own) assert.equal((await pageRequest(studio, 'GET', '/api/state', { headers: { Host: `${own.address}:${port}` } })).status, 200);
      }
      assert.equal(await studio.stop(), 0);
    }
  });
});
