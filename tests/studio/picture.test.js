// The picture of the view a page shows while it reads a large drawing: drawn for the stage's
// pixels at the view's box with its margin, numbered as the next answer numbers the view, and
// refused (204) where it would not help or would not show the drawing as the page does.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startStudio } from '../browser/harness.js';
import { pageJson, pageRequest } from './clients.js';

const folder = mkdtempSync(path.join(os.tmpdir(), 'kelvo-picture-'));
after(() => rmSync(folder, { recursive: true, force: true }));

const svg = (body) => `<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="612pt" height="792pt" viewBox="0 0 612 792">\n${body}\n</svg>\n`;
const grid = (count) => Array.from({ length: count }, (_, i) => `<rect x="${(i % 50) * 12}" y="${Math.floor(i / 50) * 12}" width="10" height="10" fill="#336699"/>`).join('\n');

describe('the picture of the view', () => {
  it('covers the view and its margin in the stage\'s pixels, numbered as the next view', async () => {
    const file = path.join(folder, 'grid.svg');
    writeFileSync(file, svg(grid(2100)));
    const studio = await startStudio([file]);
    try {
      const answer = await pageRequest(studio, 'GET', '/api/picture?pixels=1000,800');
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-type'], 'image/png');
      assert.equal(answer.body.slice(1, 4), 'PNG');
      const about = JSON.parse(answer.headers['x-kelvo-picture']);
      const { document } = (await pageJson(studio, 'GET', '/api/state')).json;
      const { view: v, page } = document;
      assert.deepEqual(about.view, [v.left, page.height - v.top, v.width / v.zoom, v.height / v.zoom]);
      assert.deepEqual(about.page, [page.width, page.height]);
      assert.equal(about.revision, document.revision, 'the picture shows the view the state sent');
      // 1000 × 800 pixels for the view at zoom 1: a point a pixel, and 50 and 40 pixels of margin.
      const [x, y, width, height] = about.box;
      assert.deepEqual([x, y, width, height], [about.view[0] - 50, about.view[1] - 40, 1100, 880]);
      // Any change after the picture numbers the next view past it.
      await pageJson(studio, 'POST', '/api/draw', { body: { shape: 'rect', from: [10, 10], to: [40, 40] } });
      const again = await pageRequest(studio, 'GET', '/api/picture?pixels=1000,800');
      const picturedRevision = JSON.parse(again.headers['x-kelvo-picture']).revision;
      await pageJson(studio, 'POST', '/api/draw', { body: { shape: 'rect', from: [50, 50], to: [80, 80] } });
      const later = (await pageJson(studio, 'GET', '/api/state')).json.document.revision;
      assert.ok(later > picturedRevision, `the view after a change (${later}) is later than the picture (${picturedRevision})`);
    } finally {
      assert.equal(await studio.stop(), 0, studio.stderr());
    }
  });

  it('is refused (204) where it would not help or would not show the drawing as the page does', async () => {
    const studio = await startStudio([]);
    try {
      const CASES = [
        ['the empty page', svg(''), 204],
        ['1,990 paths', svg(grid(1990)), 204],
        ['2,100 paths', svg(grid(2100)), 200],
        ['2,100 paths and a guide', svg(`${grid(2100)}<g inkscape:groupmode="layer" data-kelvo-guides="true"><path d="M0 300H600" stroke="#0af"/></g>`), 204],
        ['2,100 paths and a style sheet', svg(`<style>rect { fill: red }</style>${grid(2100)}`), 204],
        ['2,100 paths and a foreign object', svg(`${grid(2100)}<foreignObject width="9" height="9"><p xmlns="http://www.w3.org/1999/xhtml">a</p></foreignObject>`), 204],
      ];
      for (const [what, text, status] of CASES) {
        const opened = await pageJson(studio, 'POST', '/api/open-document?name=drawing.svg', { body: text });
        assert.equal(opened.json.refused, undefined, `${what}: ${opened.body.slice(0, 200)}`);
        const answer = await pageRequest(studio, 'GET', '/api/picture?pixels=640,480');
        assert.equal(answer.status, status, what);
      }
    } finally {
      assert.equal(await studio.stop(), 0, studio.stderr());
    }
  });
});
