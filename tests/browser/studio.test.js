// The studio around the dialogs: a document to work on (new, open from disk, save), the view
// (fit, zoom), selection by pointing, the current style and seed, several filters in turn.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { BUILD, exportJson, item, menu, okDialog, openFilter, screenPoint, settled, useStudio } from './harness.js';

const DEMO = path.resolve(import.meta.dirname, '../../tools/demo');
const folder = mkdtempSync(path.join(os.tmpdir(), 'kelvo-studio-test-'));
const drawing = path.join(folder, 'shapes.svg');
copyFileSync(path.join(DEMO, 'shapes.svg'), drawing);

const selected = async (page) => Number(await page.locator('#view').getAttribute('data-selected'));
const objects = (json) => json.layers.reduce((count, layer) => count + layer.art.length, 0);

after(() => rmSync(folder, { recursive: true, force: true }));

describe('the studio', () => {
  let studio;
  let browser;
  let page;

  useStudio([drawing], (opened) => ({ studio, browser, page } = opened));

  it('selects by click, Shift-click, rectangle, all and none', async () => {
    // c00 is the circle centred at (131, 191) from the page's top: artwork y = 792 - 191.
    await page.mouse.click(...await screenPoint(page, [131, 601]));
    await settled(page);
    assert.equal(await selected(page), 1);
    await page.keyboard.down('Shift');
    await page.mouse.click(...await screenPoint(page, [221, 601]));
    await page.keyboard.up('Shift');
    await settled(page);
    assert.equal(await selected(page), 2);
    const [x0, y0] = await screenPoint(page, [80, 650]);
    const [x1, y1] = await screenPoint(page, [360, 520]);
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x1, y1, { steps: 5 });
    await page.mouse.up();
    await settled(page);
    assert.equal(await selected(page), 6, 'two rows of three shapes');
    assert.ok(await page.locator('#marquee').isHidden(), 'the rectangle is gone on release');
    await menu(page, 'edit', 'select-none');
    assert.equal(await selected(page), 0);
    await menu(page, 'edit', 'select-all');
    assert.equal(await selected(page), 30);
    // One box for the selection, and an outline for each object while they are few.
    assert.equal(await page.locator('#selection .bounds').count(), 1);
    assert.equal(await page.locator('#selection .outline').count(), 30);
  });

  it('closes a menu with Escape and shows a whole 20-digit seed', async () => {
    await page.click('#edit-menu .menu-title');
    assert.ok(await page.locator('#edit-menu .menu-items').isVisible());
    await page.keyboard.press('Escape');
    assert.ok(await page.locator('#edit-menu .menu-items').isHidden());
    await page.locator('#seed').fill('18446744073709551615');
    await page.locator('#seed').press('Enter');
    await settled(page);
    assert.equal(await page.locator('#seed').inputValue(), '18446744073709551615');
    assert.ok(await page.locator('#seed').evaluate((field) => field.scrollWidth <= field.clientWidth), 'every digit shows');
  });

  it('says so when a filter that needs a selection has none', async () => {
    await menu(page, 'edit', 'select-none');
    await page.click('#filter-menu .menu-title');
    await page.click('#filter-menu [data-filter="KV07_Chromble"]');
    await page.locator('#messages .message', { hasText: 'select some first' }).waitFor();
    assert.equal(await page.locator('#dock .dialog').count(), 0);
  });

  it('runs two filters in turn, repeats the last one, and gives new art the current style', async () => {
    const before = objects(await exportJson(page));
    await page.locator('#style-fill-none').check();
    await settled(page);
    await openFilter(page, 'KV07_Tessivo');
    await okDialog(page);
    const framed = await exportJson(page);
    assert.equal(objects(framed), before + 1);
    const frame = framed.layers.at(-1).art.at(-1);
    assert.equal(frame.style.fillPaint, false, 'the current style has no fill');
    await menu(page, 'edit', 'select-all');
    await openFilter(page, 'KV07_Chromble');
    await item(page, 4).locator('input').fill('90');
    await item(page, 4).locator('input').press('Enter');
    await settled(page);
    await okDialog(page);
    const recoloured = await exportJson(page);
    assert.equal(objects(recoloured), before + 1);
    assert.notDeepEqual(recoloured, framed);
    await page.click('#filter-menu .menu-title');
    await page.click('#filter-menu [data-command="repeat"]');
    await settled(page);
    assert.notDeepEqual(await exportJson(page), recoloured, 'Chromble ran again with its last settings');
  });

  it('undoes and redoes whole commands', async () => {
    const before = await exportJson(page);
    await openFilter(page, 'KV07_Tessivo');
    await okDialog(page);
    const once = await exportJson(page);
    await openFilter(page, 'KV07_Ravelo');
    await okDialog(page);
    const twice = await exportJson(page);
    await page.click('#edit-menu .menu-title');
    assert.match(await page.locator('#edit-menu [data-command="undo"]').innerText(), /Undo Ravelo/);
    await page.click('#edit-menu [data-command="undo"]');
    await settled(page);
    assert.deepEqual(await exportJson(page), once);
    await page.keyboard.press('Control+z');
    await settled(page);
    assert.deepEqual(await exportJson(page), before);
    await page.keyboard.press('Control+Shift+z');
    await settled(page);
    assert.deepEqual(await exportJson(page), once);
    await page.keyboard.press('Control+Shift+z');
    await settled(page);
    assert.deepEqual(await exportJson(page), twice);
  });

  it('repeats a result from the same seed', async () => {
    const draw = async () => {
      await page.locator('#seed').fill('42');
      await page.locator('#seed').press('Enter');
      await settled(page);
      await openFilter(page, 'KV07_Tessivo');
      await page.locator('#dock button.item', { hasText: 'Tumble' }).click();
      await settled(page);
      const drawn = await exportJson(page);
      await page.keyboard.press('Escape');
      await page.waitForSelector('#dock .dialog', { state: 'detached' });
      return drawn;
    };
    assert.deepEqual(await draw(), await draw());
  });

  it('adds layers, hides and locks them, and puts new art on the current one', async () => {
    await page.click('#add-layer');
    await settled(page);
    assert.equal(await page.locator('#layers li').count(), 2);
    assert.ok(await page.locator('#layers li').first().evaluate((row) => row.classList.contains('current')));
    await openFilter(page, 'KV07_Tessivo');
    await okDialog(page);
    const layered = await exportJson(page);
    assert.equal(layered.layers.length, 2);
    assert.equal(layered.layers[1].art.length, 1, 'the frame went to the new layer');
    // A hidden layer's art is not drawn, and a locked one's cannot be selected.
    await page.locator('#layers li').first().locator('button').nth(1).click();
    await settled(page);
    await menu(page, 'edit', 'select-all');
    assert.equal(await selected(page), layered.layers[0].art.length);
    await page.locator('#layers li').first().locator('button').first().click();
    await settled(page);
    assert.equal(await page.locator('#art > g').nth(1).evaluate((g) => getComputedStyle(g).display), 'none');
  });

  it('fits the page to the art with a margin, as one step of the history', async () => {
    const before = await exportJson(page);
    await page.click('#file-menu .menu-title');
    await page.locator('#fit-margin').fill('10');
    await page.click('#file-menu [data-command="fit-page-to-art"]');
    await settled(page);
    const fitted = await exportJson(page);
    assert.notDeepEqual(fitted.page, before.page);
    // Every object of the visible layer lies on the page now, 10 points (and half the widest
    // stroke) from its edges; the earlier test hid the layer on top.
    const xs = [];
    const ys = [];
    const walk = (art) => {
      for (const segment of art.segments || []) { xs.push(segment.anchor[0]); ys.push(segment.anchor[1]); }
      for (const child of art.children || []) walk(child);
    };
    for (const art of fitted.layers[0].art) walk(art);
    assert.ok(Math.min(...xs) >= 10 && Math.min(...ys) >= 10, `lowest ${Math.min(...xs)}, ${Math.min(...ys)}`);
    assert.ok(Math.max(...xs) <= fitted.page.width - 10 && Math.max(...ys) <= fitted.page.height - 10,
              `highest ${Math.max(...xs)}, ${Math.max(...ys)} on ${fitted.page.width} × ${fitted.page.height}`);
    await page.keyboard.press('Control+z');
    await settled(page);
    assert.deepEqual(await exportJson(page), before);
  });

  it('fits the view to the page and to the art', async () => {
    await menu(page, 'view', 'fit-page');
    const fitPage = Number(await page.locator('#view').getAttribute('data-zoom'));
    const { width, height } = (await exportJson(page)).page;
    assert.ok(Math.abs(fitPage - 0.9 * Math.min(1000 / width, 800 / height)) < 1e-3, `zoom ${fitPage}`);
    await menu(page, 'view', 'fit-art');
    assert.notEqual(Number(await page.locator('#view').getAttribute('data-zoom')), fitPage);
    const before = Number(await page.locator('#view').getAttribute('data-zoom'));
    await page.mouse.move(...await screenPoint(page, [300, 400]));
    await page.mouse.wheel(0, -100);
    await settled(page);
    await page.waitForFunction((zoom) => Number(document.querySelector('#view').dataset.zoom) > zoom, before);
  });

  it('saves to the file it was started with, and opens a drawing from disk', async () => {
    const saved = await exportJson(page);
    await menu(page, 'file', 'save');
    assert.notEqual(readFileSync(drawing, 'utf8'), readFileSync(path.join(DEMO, 'shapes.svg'), 'utf8'));
    await page.locator('#open-file').setInputFiles(path.join(DEMO, 'area.svg'));
    await page.waitForFunction(() => document.querySelector('#art').getAttribute('height') !== null);
    await settled(page);
    const opened = await exportJson(page);
    assert.notDeepEqual(opened, saved);
    assert.equal(objects(opened), 1);
  });

  it('starts a new document of a chosen page size', async () => {
    await menu(page, 'file', 'new');
    await page.locator('#modal-layer select[name="page"]').selectOption('A4');
    await page.locator('#modal-layer button[type="submit"]').click();
    await settled(page);
    const fresh = await exportJson(page);
    assert.deepEqual([Math.round(fresh.page.width), Math.round(fresh.page.height)], [595, 842]);
    assert.equal(objects(fresh), 0);
    await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || '/tmp', 'studio.png') });
  });
});

describe('reproducible runs', () => {
  let studio;
  let browser;
  let page;

  useStudio([], (opened) => ({ studio, browser, page } = opened));

  it('gives the kelvo run command that makes the same drawing', async () => {
    await page.locator('#seed').fill('7');
    await page.locator('#seed').press('Enter');
    await settled(page);
    await openFilter(page, 'KV07_Tessivo');
    await item(page, 4).locator('input').fill('60');
    await item(page, 4).locator('input').press('Enter');
    await settled(page);
    await page.locator('#dock button.item', { hasText: 'Tumble' }).click();
    await settled(page);
    await item(page, 131).click();
    await settled(page);
    await okDialog(page);
    const drawn = await exportJson(page);
    await page.click('#filter-menu .menu-title');
    await page.click('#filter-menu [data-command="command-line"]');
    await page.waitForFunction(() => document.documentElement.dataset.commandLine);
    const line = await page.evaluate(() => document.documentElement.dataset.commandLine);
    assert.match(line, /^kelvo run tessivo --seed 7 --set 4=60 --tumble --click 131 -o result\.svg$/);
    const output = path.join(folder, 'result.json');
    execFileSync('sh', ['-c', line.replace(/result\.svg$/, output)], { env: { ...process.env, PATH: `${BUILD}:${process.env.PATH}` } });
    assert.deepEqual(JSON.parse(readFileSync(output, 'utf8')), drawn);
  });

  it('shows variations under other seeds and with Tumbles, and adopts the one chosen', async () => {
    await openFilter(page, 'KV07_Volutia');
    await item(page, 9).locator('input').fill('40');
    await item(page, 9).locator('input').press('Enter');
    await settled(page);
    for (const mode of ['tumbles', 'seeds']) {
      if (mode === 'tumbles') await page.locator('#dock .variations-button').click();
      else await page.locator('#modal-layer input[value="seeds"]').check();
      await page.waitForSelector('#modal-layer .sheet[data-ready]');
      const cards = page.locator('#modal-layer .thumbnail');
      assert.equal(await cards.count(), 12);
      assert.equal(await cards.locator('img').count(), 12, 'every variation drawn');
    }
    await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || '/tmp', 'variations.png') });
    const chosen = page.locator('#modal-layer .thumbnail').nth(2);
    const seed = await chosen.getAttribute('data-seed');
    const thumbnail = await chosen.evaluate((card) => card.drawing);
    await chosen.click();
    await page.waitForSelector('#dock .dialog');
    await settled(page);
    assert.equal(await page.locator('#seed').inputValue(), seed);
    assert.equal(await item(page, 9).locator('input').inputValue(), '40.00', 'the settings stay');
    const preview = await page.evaluate(async () => (await fetch('/api/export?format=svg')).text());
    // The variation's run stored its recipe; the preview's command has none until its OK.
    const drawn = (svg) => svg.replace(/ data-kelvo-(recipe[-\w]*|input)="[^"]*"/g, '');
    assert.equal(drawn(preview), drawn(thumbnail), 'the preview is the variation chosen');
    await page.keyboard.press('Escape');
  });
});

// A designer's poster: text with a gradient, an image and a clipped photo among shapes.
const poster = path.join(folder, 'poster.svg');
writeFileSync(poster, `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300" viewBox="0 0 400 300">
<defs><clipPath id="round"><circle cx="300" cy="150" r="60"/></clipPath>
<linearGradient id="sky"><stop offset="0" stop-color="#ffcc00"/><stop offset="1" stop-color="#ff3366"/></linearGradient></defs>
<rect id="back" width="400" height="300" fill="#fff4dd"/>
<text id="headline" x="30" y="70" font-size="44" font-family="Serif" fill="url(#sky)">Summer <tspan font-weight="bold">Fair</tspan></text>
<image id="logo" x="30" y="110" width="120" height="120" xlink:href="data:image/png;base64,${
  'iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR4nGOQq7iDFTEMLQkA9VVcgUEvJ4sAAAAASUVORK5CYII='}"/>
<g id="photo" clip-path="url(#round)"><rect x="200" y="50" width="200" height="200" fill="#3366aa"/></g>
<circle id="dot" cx="190" cy="250" r="25" fill="red"/>
<foreignObject id="caption" x="230" y="240" width="150" height="40"><p xmlns="http://www.w3.org/1999/xhtml">Open daily</p></foreignObject>
</svg>`);

describe('a drawing with text and images', () => {
  let studio;
  let browser;
  let page;

  useStudio([poster], (opened) => ({ studio, browser, page } = opened));

  it('shows them as the browser draws them, selects each as one object, and keeps them through a filter', async () => {
    for (const kept of ['text#headline', 'image#logo', 'g#photo']) {
      assert.equal(await page.locator(`#art ${kept}`).count(), 1, kept);
      assert.ok(await page.locator(`#art ${kept}`).isVisible(), kept);
    }
    // The headline's box: x from 22.5 pt, its baseline 52.5 pt below the 225 pt page's top.
    await page.mouse.click(...await screenPoint(page, [40, 190]));
    await settled(page);
    assert.equal(await selected(page), 1);
    const chosen = (await exportJson(page)).layers[0].art.filter((art) => art.type === 'opaque');
    assert.deepEqual(chosen.map((art) => art.id), ['headline', 'logo', 'photo', 'caption']);
    await menu(page, 'edit', 'select-all');
    await openFilter(page, 'KV07_Chromble');
    await okDialog(page);
    const after = await page.evaluate(async () => (await fetch('/api/export?format=svg')).text());
    for (const markup of ['<tspan font-weight="bold">Fair</tspan>', 'xlink:href="data:image/png;base64,', 'clip-path="url(#round)"',
      '<clipPath id="round">', '<linearGradient id="sky">'])
      assert.ok(after.includes(markup), markup);
    await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || '/tmp', 'studio-kept.png') });
  });

  it('names what a PDF or PNG download leaves out, as the command line does', async () => {
    for (const format of ['pdf', 'png']) {
      await page.click('#export-menu .menu-title');
      await page.click(`#export-menu a[data-format="${format}"]`);
      const message = page.locator('#messages .message.alert', { hasText: `poster.${format}:` });
      await message.waitFor();
      assert.match(await message.textContent(), /^poster\.\w+: 1 kept element is not drawn: foreignObject \(only SVG output/);
    }
    await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || '/tmp', 'studio-undrawn.png') });
  });
});

// A drawing's style sheet written to restyle the page it is shown in.
const styled = path.join(folder, 'styled.svg');
const sheet = 'path { fill: rgb(0, 128, 0) } button, .menu-title { display: none !important } ' +
  '@media screen { body { background: rgb(255, 0, 0) !important } }';
writeFileSync(styled, `<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">
<style>${sheet}</style><rect id="box" width="50" height="50" fill="blue"/>
<a href="https://example.org/"><rect x="100" y="20" width="60" height="60" fill="orange"/></a></svg>`);

describe('a drawing with a style sheet', () => {
  let page;

  useStudio([styled], (opened) => ({ page } = opened));

  it('styles the drawing only, and is saved as it came', async () => {
    assert.ok(await page.locator('#export-menu .menu-title').isVisible(), 'the page keeps its menus');
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor) === 'rgb(255, 0, 0)', false);
    assert.equal(await page.locator('#art path#box').evaluate((box) => getComputedStyle(box).fill), 'rgb(0, 128, 0)');
    const saved = await page.evaluate(async () => (await fetch('/api/export?format=svg')).text());
    assert.ok(saved.includes(`<style>${sheet}</style>`), saved);
    await page.screenshot({ path: path.join(process.env.KELVO_SCREENSHOTS || '/tmp', 'studio-styled.png') });
  });

  it('selects a link as one object without following it', async () => {
    const address = page.url();
    // The link's square: 75 to 120 pt across, 15 to 60 pt down the 75 pt page.
    await page.mouse.click(...await screenPoint(page, [97, 37]));
    await settled(page);
    assert.equal(await selected(page), 1);
    assert.equal(page.url(), address);
    assert.ok(await page.locator('#export-menu .menu-title').isVisible());
  });
});
