// Every filter's dialog in the studio, in Chromium: it opens as the plug-in built it, its items
// work as a user expects, every action redraws the preview, and OK, Cancel or a closed tab end it.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { exportJson, item, openFilter, openPage, settled, useStudio } from './harness.js';

const DEMO = path.resolve(import.meta.dirname, '../../tools/demo');

// What each filter's dialog shows at first use, and an item of each kind to work.
const FILTERS = [
  { name: 'KV07_Tessivo', zoom: 37, title: 'Tessivo Plug-in', size: [600, 220], pages: ['Size', 'Teeth'], pageButton: 131,
    value: { id: 4, to: '60' }, pick: { id: 150 } },
  { name: 'KV07_Ravelo', zoom: 29, title: 'Ravelo Plug-in', size: [500, 205], pages: ['Line', 'Size'], pageButton: 121,
    value: { id: 4, to: '7' }, pick: { id: 140 } },
  { name: 'KV07_Quadrel', zoom: 20, title: 'Quadrel Plug-in (Requires path to define size)', size: [400, 255],
    pages: ['Grid', 'Modify'], pageButton: 81, value: { id: 4, to: '12' }, pick: { id: 100 },
    args: [path.join(DEMO, 'area.svg'), '--select', 'all'] },
  { name: 'KV07_Volutia', zoom: 38, title: 'Volutia Plug-in', size: [470, 220], pages: ['Spiral', 'Apply'], pageButton: 121,
    value: { id: 6, to: '5' }, pick: { id: 150, first: { list: 76, entry: 1 } } },
  { name: 'KV07_Chromble', zoom: 12, title: 'Chromble Plug-in', size: [400, 205], pages: ['Colors', 'Variance'],
    pageButton: 81, value: { id: 4, to: '80' }, pick: { id: 90 }, disablesNothing: true,
    args: [path.join(DEMO, 'shapes.svg'), '--select', 'all'] },
];

const revision = (page) => page.locator('#view').getAttribute('data-revision').then(Number);
const caption = (page) => page.locator('#dock .text.caption:not([hidden])').innerText();
const pageCaption = (page, text) => page.locator('#dock .page-caption').filter({ hasText: new RegExp(`^${text}$`) });
const shown = (page, id) => item(page, id).locator('input').inputValue();

async function setValue(page, id, value) {
  const field = item(page, id).locator('input');
  await field.fill(value);
  await field.press('Enter');
  await settled(page);
}

// The filters that work on selected art get all of it again (their OK may change the selection).
async function selectAllFor(page, filter) {
  if (!filter.args) return;
  await page.keyboard.press('Control+a');
  await settled(page);
}

async function presetList(page) {
  const lists = page.locator('#dock select.popup');
  for (let i = 0; i < await lists.count(); i += 1) {
    if ((await lists.nth(i).locator('option').first().textContent()).trim() === 'Reset') return lists.nth(i);
  }
  throw new Error('no preset list');
}

for (const filter of FILTERS) {
  describe(filter.name, () => {
    let studio;
    let browser;
    let page;
    let original;

    useStudio(filter.args || [], async (opened) => {
      ({ studio, browser, page } = opened);
      original = await exportJson(page);
    });

    it('opens with its title, size and first page', async () => {
      const menuEntry = page.locator(`#filter-menu [data-filter="${filter.name}"]`);
      assert.match(await menuEntry.textContent(), /^Kelvo <(Create|Paths)> › /);
      await openFilter(page, filter.name);
      assert.equal(await page.locator('#dock .dialog-name').innerText(), filter.title);
      const body = await page.locator('#dock .dialog-body').boundingBox();
      assert.deepEqual([Math.round(body.width), Math.round(body.height)], filter.size);
      assert.equal(await caption(page), filter.pages[0]);
      await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || '/tmp', `${filter.name}.png`) });
    });

    it('turns to another page with a page button', async () => {
      await item(page, filter.pageButton).click();
      await settled(page);
      assert.equal(await caption(page), filter.pages[1]);
      await item(page, filter.pageButton - 1).click();
      await settled(page);
      assert.equal(await caption(page), filter.pages[0]);
      // A page button's caption switches pages too.
      await pageCaption(page, filter.pages[1]).click();
      await settled(page);
      assert.equal(await caption(page), filter.pages[1]);
      await pageCaption(page, filter.pages[0]).click();
      await settled(page);
      assert.equal(await caption(page), filter.pages[0]);
    });

    it('redraws the preview when a value changes, clamped as the toolkit clamps', async () => {
      const before = await revision(page);
      const drawnBefore = JSON.stringify(await exportJson(page));
      await setValue(page, filter.value.id, filter.value.to);
      assert.ok(await revision(page) > before, 'the view was drawn again');
      assert.notEqual(JSON.stringify(await exportJson(page)), drawnBefore);
      assert.equal(Number(await shown(page, filter.value.id)), Number(filter.value.to));
      await setValue(page, filter.value.id, '1e9');
      const max = await item(page, filter.value.id).locator('input').getAttribute('aria-valuemax');
      assert.equal(Number(await shown(page, filter.value.id)), Number(max));
      await setValue(page, filter.value.id, filter.value.to);
    });

    it('zooms the view with the dialog\'s zoom box', async () => {
      await setValue(page, filter.zoom, '200');
      assert.equal(await page.locator('#view').getAttribute('data-zoom'), '2');
      assert.equal((await page.locator('#view').getAttribute('viewBox')).split(' ')[2], '500');
      await setValue(page, filter.zoom, '100');
      assert.equal(await page.locator('#view').getAttribute('data-zoom'), '1');
    });

    it('steps a spin edit and keeps every step of a held arrow', async () => {
      const start = Number(await shown(page, filter.value.id));
      const up = item(page, filter.value.id).locator('.steps button').first();
      for (let i = 0; i < 3; i += 1) await up.click();
      await settled(page);
      assert.equal(Number(await shown(page, filter.value.id)), start + 3);
      await setValue(page, filter.value.id, filter.value.to);
    });

    it('keeps a disabled item inert, and the host refuses it too', async () => {
      const disabled = '#dock .spin.disabled:not([hidden]), #dock select.popup.disabled:not([hidden]), ' +
        '#dock .check.disabled:not([hidden])';
      const pages = page.locator('#dock .page-button');
      if (filter.disablesNothing) {  // this dialog disables only OK, which still confirms and is drawn so
        assert.equal(await page.locator('#dock .item.disabled').count(), 0);
        return;
      }
      let found = null;
      for (let p = 0; p < await pages.count() && !found; p += 1) {
        await pages.nth(p).click();
        await settled(page);
        if (await page.locator(disabled).count()) found = page.locator(disabled).first();
      }
      assert.ok(found, 'a disabled item on some page');
      const field = (await found.getAttribute('data-type')) === 'popup' ? found : found.locator('input');
      assert.ok(await field.isDisabled());
      const value = () => field.evaluate((e) => (e.type === 'checkbox' ? String(e.checked) : e.value));
      const before = await value();
      await field.evaluate((e) => {  // a page that forces the control anyway
        e.disabled = false;
        if (e.type === 'checkbox') e.checked = !e.checked;
        else if (e.tagName === 'SELECT') e.selectedIndex = (e.selectedIndex + 1) % e.options.length;
        else e.value = '3';
        e.dispatchEvent(new Event('change', { bubbles: true }));
      });
      await settled(page);
      assert.match(await page.locator('#messages .message').last().innerText(), /disabled/);
      assert.equal(await value(), before);
      await page.locator('#messages .message .close').last().click();
      await pages.first().click();
      await settled(page);
    });

    it('applies a preset, Tumble and Shuffle, each redrawing', async () => {
      const list = await presetList(page);
      let before = await revision(page);
      await list.selectOption({ index: 1 });
      await settled(page);
      assert.ok(await revision(page) > before, 'the preset redrew');
      for (const text of ['Tumble', 'Shuffle']) {
        before = await revision(page);
        await page.locator('#dock button.item', { hasText: text }).click();
        await settled(page);
        assert.ok(await revision(page) > before, `${text} redrew`);
      }
      await list.selectOption({ index: 0 });  // Reset
      await settled(page);
    });

    it('picks a point in the view with an armed pick button', async () => {
      if (filter.pick.first) {
        await page.locator(`#dock [data-item="${filter.pick.first.list}"]`).selectOption({ index: filter.pick.first.entry });
        await settled(page);
      }
      const button = item(page, filter.pick.id);
      const before = await revision(page);
      await button.click();
      await settled(page);
      assert.ok(await revision(page) > before, 'a plain click on a pick button redraws');
      assert.ok(await button.evaluate((element) => element.classList.contains('armed')));
      const afterClick = await revision(page);
      const view = await page.locator('#view').boundingBox();
      await page.mouse.click(view.x + view.width * 0.3, view.y + view.height * 0.35);
      await settled(page);
      assert.ok(await revision(page) > afterClick, 'the pick redrew the preview');
      assert.ok(!(await button.evaluate((element) => element.classList.contains('armed'))));
      // Escape disarms without cancelling.
      await button.click();
      await settled(page);
      await page.keyboard.press('Escape');
      assert.equal(await page.locator('#dock .dialog').count(), 1);
    });

    it('cancels on Escape and leaves the document as it was', async () => {
      await page.keyboard.press('Escape');
      await page.waitForSelector('#dock .dialog', { state: 'detached' });
      await settled(page);
      assert.deepEqual(await exportJson(page), original);
    });

    it('reopens on its last page and keeps the art after OK', async () => {
      await openFilter(page, filter.name);
      await item(page, filter.pageButton).click();
      await settled(page);
      await page.locator('#dock .dialog-name').click();  // Enter on a focused button presses that button
      await page.keyboard.press('Enter');
      await page.waitForSelector('#dock .dialog', { state: 'detached' });
      await settled(page);
      const result = await exportJson(page);
      assert.notDeepEqual(result, original, 'OK keeps the result');
      await selectAllFor(page, filter);
      await openFilter(page, filter.name);
      assert.equal(await caption(page), filter.pages[1], 'the dialog opens where the last OK left it');
      await page.locator('#dock button.item', { hasText: 'Cancel' }).click();
      await page.waitForSelector('#dock .dialog', { state: 'detached' });
      await settled(page);
      assert.deepEqual(await exportJson(page), result);
      original = result;
    });

    it('cancels when the tab closes', async () => {
      await selectAllFor(page, filter);
      const before = await exportJson(page);
      await openFilter(page, filter.name);
      await page.locator('#dock .page-button').first().click();
      await setValue(page, filter.value.id, filter.value.to);
      await page.close();
      page = await openPage(browser, studio);
      assert.equal(await page.locator('#dock .dialog').count(), 0);
      assert.deepEqual(await exportJson(page), before);
    });
  });
}
