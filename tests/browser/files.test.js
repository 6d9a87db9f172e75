// The studio's drawings and files: the name and unsaved mark, Ctrl+S, Save As inside the start
// file's folder, a drawing opened from the browser that never overwrites another's file, the
// downloads' names; and filters working on art drawn in the studio.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { clickAt, exportJson, keys, menu, okDialog, openFilter, rectangle, settled, useStudio } from './harness.js';

const DEMO = path.resolve(import.meta.dirname, '../../tools/demo');
const folder = mkdtempSync(path.join(os.tmpdir(), 'kelvo-files-test-'));
const start = path.join(folder, 'start.svg');
copyFileSync(path.join(DEMO, 'area.svg'), start);
after(() => rmSync(folder, { recursive: true, force: true }));

const objects = async (page) => (await exportJson(page)).layers.reduce((count, layer) => count + layer.art.length, 0);
const exported = (page) => page.evaluate(async () => (await fetch('/api/export?format=svg')).text());

async function saveAs(page, name) {
  await keys(page, 'Control+Shift+s');
  const form = page.locator('#modal-layer form');
  await form.locator('input[name="name"]').fill(name);
  await form.locator('button[type="submit"]').click();
  await settled(page);
  return form;
}

describe('saving', () => {
  let page;
  useStudio([start], (opened) => ({ page } = opened));

  it('shows the drawing\'s name with an unsaved mark, and Ctrl+S saves to its file', async () => {
    assert.match(await page.title(), /^start(\.svg)? — /);
    const before = readFileSync(start, 'utf8');
    await rectangle(page, [100, 100], [200, 200]);
    assert.match(await page.title(), /^• start(\.svg)? — /);
    assert.match(await page.locator('#file-name').innerText(), /•/);
    await keys(page, 'Control+s');
    assert.notEqual(readFileSync(start, 'utf8'), before);
    assert.equal(readFileSync(start, 'utf8'), await exported(page), 'the drawing, rectangle and all, is in the file');
    assert.match(await page.title(), /^start(\.svg)? — /);
  });

  it('Save As writes a new file beside the start file, and refuses other folders and taken names', async () => {
    let form = await saveAs(page, '../outside.svg');
    assert.match(await form.locator('.reason').innerText(), /./, 'a reason is shown');
    assert.ok(!existsSync(path.join(folder, '..', 'outside.svg')));
    await form.locator('button[value="cancel"]').click();
    const startBytes = readFileSync(start, 'utf8');
    form = await saveAs(page, 'poster.svg');
    assert.ok(await page.locator('#modal-layer').isHidden());
    assert.ok(existsSync(path.join(folder, 'poster.svg')));
    assert.match(await page.title(), /^poster(\.svg)? — /);
    // From now on Ctrl+S writes poster.svg, never the start file.
    await rectangle(page, [300, 100], [400, 200]);
    await keys(page, 'Control+s');
    assert.equal(readFileSync(start, 'utf8'), startBytes);
    assert.equal(readFileSync(path.join(folder, 'poster.svg'), 'utf8'), await exported(page));
    // A name another file has is refused until the user says to replace it.
    form = await saveAs(page, 'start.svg');
    assert.ok(await form.locator('button[value="replace"]').isVisible());
    assert.equal(readFileSync(start, 'utf8'), startBytes);
    await page.keyboard.press('Escape');
  });

  it('opens a drawing from the browser without a file, so that Save never overwrites one', async () => {
    const startBytes = readFileSync(start, 'utf8');
    const posterBytes = readFileSync(path.join(folder, 'poster.svg'), 'utf8');
    await page.locator('#open-file').setInputFiles(path.join(DEMO, 'shapes.svg'));
    await page.locator('#messages .message', { hasText: 'history' }).waitFor();
    await settled(page);
    assert.match(await page.title(), /^shapes(\.svg)? — /);
    await page.click('#edit-menu .menu-title');
    assert.ok(await page.locator('#edit-menu [data-command="undo"]').isDisabled(), 'no history of the old drawing');
    await page.keyboard.press('Escape');
    await rectangle(page, [500, 700], [560, 760]);
    assert.match(await page.title(), /^• shapes/);
    await keys(page, 'Control+s');
    assert.ok(await page.locator('#modal-layer form').isVisible(), 'Ctrl+S asks for a name');
    await page.keyboard.press('Escape');
    assert.equal(readFileSync(start, 'utf8'), startBytes);
    assert.equal(readFileSync(path.join(folder, 'poster.svg'), 'utf8'), posterBytes);
    assert.ok(!existsSync(path.join(folder, 'shapes.svg')));
  });

  it('names downloads after the drawing', async () => {
    await page.click('#export-menu .menu-title');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-menu a[data-format="json"]')]);
    assert.equal(download.suggestedFilename(), 'shapes.json');
  });

  it('asks before the page is left with unsaved changes, and only then', async () => {
    // The browser asks when the page's beforeunload handler cancels the event.
    const asks = () => page.evaluate(() => {
      const leaving = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(leaving);
      return leaving.defaultPrevented;
    });
    await rectangle(page, [500, 600], [560, 660]);
    assert.match(await page.title(), /^• /);
    assert.equal(await asks(), true);
    await saveAs(page, 'opened.svg');
    assert.equal(await asks(), false, 'saved: nothing to lose');
  });
});

describe('filters on art drawn in the studio', () => {
  let page;
  useStudio([], (opened) => ({ page } = opened));

  it('fills a drawn rectangle with the grid filter, which deletes the rectangle (undo brings it back)', async () => {
    await menu(page, 'view', 'actual-size');
    await rectangle(page, [100, 300], [300, 500]);
    const drawn = await exportJson(page);
    await openFilter(page, 'KV07_Quadrel');
    await okDialog(page);
    const grid = (await exportJson(page)).layers[0].art;
    assert.ok(grid.length > 1, `a grid: ${grid.length} objects`);
    const inside = (object) => (object.segments || []).every(({ anchor: [x, y] }) => x >= 100 - 1e-3 && x <= 300 + 1e-3 && y >= 300 - 1e-3 && y <= 500 + 1e-3)
      && (object.children || []).every(inside);
    assert.ok(grid.every(inside), 'within the rectangle\'s bounds');
    assert.ok(!grid.some((object) => JSON.stringify(object) === JSON.stringify(drawn.layers[0].art[0])), 'the rectangle was deleted');
    await keys(page, 'Control+z');
    assert.deepEqual(await exportJson(page), drawn);
  });

  it('undoes a filter with one Undo after selecting', async () => {
    await clickAt(page, [500, 700]);  // empty paper
    await clickAt(page, [200, 400]);
    const before = await exportJson(page);
    assert.equal(await objects(page), 1);
    await openFilter(page, 'KV07_Chromble');
    await okDialog(page);
    assert.notDeepEqual(await exportJson(page), before);
    await keys(page, 'Control+z');
    assert.deepEqual(await exportJson(page), before, 'one Undo took back the filter');
  });
});
