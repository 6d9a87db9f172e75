// A filter's result opened again in its dialog through the page: a double-click on the art opens
// the dialog with the settings that made it, a changed value redraws it in place, OK replaces the
// result as one step and Ctrl+Z brings the old art back exactly.
import { after, describe, it } from 'node:test';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import assert from 'node:assert/strict';
import path from 'node:path';
import { BUILD, clickAt, exportJson, item, keys, okDialog, openFilter, settled, screenPoint, useStudio } from './harness.js';

describe('editing a result', () => {
  let page;
  const config = mkdtempSync(path.join(tmpdir(), 'kelvo-mine-'));
  process.env.XDG_CONFIG_HOME = config;  // the studio keeps the user's settings there
  useStudio([], (opened) => { page = opened.page; });
  after(() => {
    delete process.env.XDG_CONFIG_HOME;
    rmSync(config, { recursive: true, force: true });
  });

  it('double-click, change, OK, undo', async () => {
    await openFilter(page, 'KV07_Tessivo');
    await item(page, 4).locator('input').fill('60');
    await item(page, 4).locator('input').press('Enter');
    await settled(page);
    await okDialog(page);
    const made = await exportJson(page);
    const first = made.layers[0].art[0].segments[0].anchor;

    // The Object menu names the filter that made the selected art.
    await clickAt(page, first);
    await page.click('#object-menu .menu-title');
    await page.waitForFunction(() => document.querySelector('#object-menu [data-command="edit-result"]').disabled === false);
    assert.equal(await page.locator('#object-menu [data-command="edit-result"]').innerText(), 'Edit Tessivo…');
    await page.keyboard.press('Escape');

    const [x, y] = await screenPoint(page, first);
    await page.mouse.dblclick(x, y);
    await page.waitForSelector('#dock .dialog');
    await settled(page);
    // The dialog opens as the OK left it; its preview stands in for the old art.
    assert.equal(await item(page, 4).locator('input').inputValue(), '60.00');
    await item(page, 4).locator('input').fill('20');
    await item(page, 4).locator('input').press('Enter');
    await settled(page);
    await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || BUILD, 'edit-result.png') });
    await okDialog(page);
    const edited = await exportJson(page);
    assert.equal(edited.layers[0].art.length, made.layers[0].art.length, 'the old art was replaced, not added to');
    assert.notDeepEqual(edited, made);

    await keys(page, 'Control+z');
    assert.deepEqual(await exportJson(page), made, 'one undo brings the old art back exactly');
  });

  it('settings saved from the title bar come back as "Mine: NAME"', async () => {
    await openFilter(page, 'KV07_Volutia');
    const first = await item(page, 4).locator('input').inputValue();
    await item(page, 4).locator('input').fill('7');
    await item(page, 4).locator('input').press('Enter');
    await settled(page);
    page.once('dialog', (question) => question.accept('Seven'));
    await page.click('#dock .save-settings-button');
    await page.waitForSelector('#dock .saved-settings:not([hidden])');
    assert.deepEqual(await page.locator('#dock .saved-settings option').allInnerTexts(), ['Mine…', 'Mine: Seven']);
    await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || BUILD, 'saved-settings.png') });
    // Reset, then the saved settings open the dialog again with the value saved.
    await item(page, 4).locator('input').fill(first);
    await item(page, 4).locator('input').press('Enter');
    await settled(page);
    await page.locator('#dock .saved-settings').selectOption('Seven');
    await page.waitForFunction((id) => document.querySelector(`#dock [data-item="${id}"] input`)?.value.startsWith('7'), 4);
    await page.locator('#dock .dialog-name').click();
    await page.keyboard.press('Escape');
    await page.waitForSelector('#dock .dialog', { state: 'detached' });
  });
});
