// The view patched answer by answer equals the view drawn whole: random sequences of filters,
// undo, redo, selections, layers, edits and transforms on a table of drawings, the page's #art
// compared after each step with the whole SVG a fresh page load draws. And an answer's size
// follows its change, not the drawing's.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, okDialog, openFilter, openPage, settled, startStudio } from './harness.js';

const folder = mkdtempSync(path.join(os.tmpdir(), 'kelvo-patches-'));
function fixture(name, body) {
  const file = path.join(folder, name);
  writeFileSync(file, `<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="612pt" height="792pt" viewBox="0 0 612 792">\n${body}\n</svg>\n`);
  return file;
}

function grid(count) {
  const paths = [];
  for (let i = 0; i < count; i += 1) {
    const x = (i % 20) * 28 + 20;
    const y = Math.floor(i / 20) * 28 + 100;
    paths.push(`<path d="M${x} ${y}h20v20h-20z" fill="rgb(${(i * 37) % 255},90,120)" stroke="#000"/>`);
  }
  return paths.join('\n');
}

const DRAWINGS = [
  { name: 'empty page', args: [] },
  { name: 'groups, a compound path, text kept as it was read, two layers', args: [fixture('mixed.svg', `
<g inkscape:groupmode="layer" inkscape:label="Back">
  <rect x="40" y="40" width="200" height="120" fill="#3366cc" stroke="#000" stroke-width="2"/>
  <g opacity="0.8"><circle cx="400" cy="120" r="60" fill="#cc3333"/><g><path d="M300 300L360 260L420 330Z" fill="#33aa55"/></g></g>
  <path d="M100 400h120v120h-120z M130 430h60v60h-60z" fill="#aa8800" fill-rule="evenodd"/>
  <text x="320" y="470" font-size="28" fill="#444">Kept as read</text>
</g>
<g inkscape:groupmode="layer" inkscape:label="Front">
  <ellipse cx="300" cy="600" rx="90" ry="40" fill="none" stroke="#222" stroke-width="4" stroke-dasharray="6 3"/>
  <path d="M50 650C100 600 150 700 200 650" fill="none" stroke="#0088aa"/>
</g>`)] },
  { name: '200 paths', args: [fixture('grid.svg', grid(200))] },
  // Large enough that the page shows the drawing as a picture under the elements that change.
  // Steps on all of its paths are sent whole: fewer of them are patches.
  { name: '2,100 paths', args: [fixture('large-grid.svg', grid(2100))], picture: true, patched: 10 },
];

// A small generator of its own, so that a failing sequence can be run again.
function random(seed) {
  let state = seed >>> 0;
  return (n) => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return Math.floor((state / 2 ** 32) * n);
  };
}

const ACTIONS = [
  ['/api/select', () => ({ mode: 'all' })],
  ['/api/select', () => ({ mode: 'none' })],
  ['/api/select', (r) => ({ mode: 'rect', rect: [r(600), r(800), r(600), r(800)] })],
  ['/api/transform', (r) => ({ move: [r(60) - 30, r(60) - 30] })],
  ['/api/transform', (r) => ({ scale: [0.5 + r(100) / 100, 0.5 + r(100) / 100], origin: [300, 400] })],
  ['/api/transform', (r) => ({ rotate: r(90) - 45, origin: [306, 396] })],
  ...['group', 'ungroup', 'duplicate', 'delete', 'forward', 'backward', 'front', 'back', 'paste'].map((op) => ['/api/edit', () => ({ op })]),
  ['/api/edit', () => ({ op: 'copy' })],
  ['/api/undo', () => ({})],
  ['/api/undo', () => ({})],
  ['/api/redo', () => ({})],
  ['/api/style', (r) => ({ fill: `#${(r(0xffffff) + 0x1000000).toString(16).slice(1)}` })],
  ['/api/style', (r) => ({ stroke: r(2) ? 'none' : '#112233', strokeWidth: 1 + r(4) })],
  ['/api/style', (r) => ({ opacity: (1 + r(10)) / 10 })],
  ['/api/layer', () => ({ add: true })],
  ['/api/layer', (r) => ({ index: 0, visible: Boolean(r(2)) })],
  ['/api/layer', () => ({ index: 0, current: true })],
  ['/api/draw', (r) => ({ shape: ['rect', 'ellipse', 'star'][r(3)], from: [r(500), r(700)], to: [r(500) + 20, r(700) + 20] })],
  ['/api/repeat', () => ({})],
];

// #art as the page shows it, against the whole SVG drawn as a page load draws it: the elements,
// their attributes and their order.
async function compareWithWhole(page) {
  return page.evaluate(async () => {
    const canonical = (root) => {
      const out = [];
      const walk = (element, depth) => {
        const attributes = [...element.attributes].map((a) => `${a.name}=${a.value}`).sort().join(' ');
        out.push(`${' '.repeat(depth)}<${element.localName} ${attributes}>`);
        for (const child of element.children) walk(child, depth + 1);
      };
      for (const child of root.children) walk(child, 0);
      return out;
    };
    const answer = await (await fetch('/api/document', { headers: { 'X-Kelvo': '1' } })).json();
    const svg = answer.document.svg;
    const holder = document.createElementNS('http://www.w3.org/2000/svg', 'g');
    holder.innerHTML = svg.slice(svg.indexOf('>', svg.indexOf('<svg')) + 1, svg.lastIndexOf('</svg>'));
    for (const guides of holder.querySelectorAll('[data-kelvo-guides]')) {
      guides.removeAttribute('display');
      guides.classList.add('guides');
    }
    const shown = canonical(document.querySelector('#art'));
    const whole = canonical(holder);
    const first = shown.findIndex((line, i) => line !== whole[i]);
    return { same: first < 0 && shown.length === whole.length, first, shown: shown[first], whole: whole[first],
             lengths: [shown.length, whole.length], revision: answer.document.revision };
  });
}

describe('the patched view equals the whole drawing', () => {
  for (const [index, drawing] of DRAWINGS.entries()) {
    it(`after random steps on ${drawing.name}`, async () => {
      const studio = await startStudio(drawing.args);
      const browser = await launchBrowser();
      try {
        const page = await openPage(browser, studio);
        const run = (route, body) => page.evaluate(async ([r, b]) => {
          const { command } = await import('/state.js');
          await command(r, b);
        }, [route, body]);
        // A filter through its dialog (its previews patched), and Chromble over what is there.
        await openFilter(page, 'KV07_Tessivo');
        await okDialog(page);
        await run('/api/select', { mode: 'all' });
        await openFilter(page, 'KV07_Chromble');
        await okDialog(page);
        const r = random(1000 + index);
        const done = [];
        for (let step = 0; step < 60; step += 1) {
          const [route, body] = ACTIONS[r(ACTIONS.length)];
          const sent = body(r);
          done.push(`${route} ${JSON.stringify(sent)}`);
          await run(route, sent);
          await settled(page);
          const result = await compareWithWhole(page);
          assert.ok(result.same, `after ${done.join(', ')}:\n shown ${result.shown}\n whole ${result.whole}\n (${result.lengths})`);
          const shownRevision = await page.locator('#view').getAttribute('data-document-revision');
          assert.equal(Number(shownRevision), result.revision, 'the page holds the host\'s revision');
        }
        const stats = await page.evaluate(() => window.kelvoViewStats);
        assert.ok(stats.patches > (drawing.patched ?? 30), `most steps patched the view: ${JSON.stringify(stats)}`);
        assert.equal(stats.refused, 0, 'no patch was refused');
        if (drawing.picture) assert.ok((await page.evaluate(() => window.kelvoPictureStats)).shown > 0, 'a picture was shown');
        console.log(drawing.name, JSON.stringify(stats));
      } finally {
        await browser.close();
        await studio.stop();
      }
    });
  }
});

describe('an answer costs what it changes', () => {
  it('sends a Tessivo step over 10,000 paths in a few kilobytes', async () => {
    const studio = await startStudio([fixture('large.svg', grid(10000))]);
    const browser = await launchBrowser();
    try {
      const page = await openPage(browser, studio, { timeout: 120000 });
      const sizes = [];
      page.on('response', async (response) => {
        if (response.url().includes('/api/action')) sizes.push((await response.body()).length);
      });
      await openFilter(page, 'KV07_Tessivo');
      const field = page.locator('#dock [data-item="4"] input');
      for (const value of [60, 80, 70]) {
        await field.fill(String(value));
        await field.press('Enter');
        await settled(page);
      }
      await okDialog(page);
      assert.ok(sizes.length >= 3, `answers seen: ${sizes}`);
      for (const size of sizes) assert.ok(size < 8000, `an answer of ${size} bytes: ${sizes}`);
      const whole = await page.evaluate(async () => (await (await fetch('/api/document', { headers: { 'X-Kelvo': '1' } })).text()).length);
      assert.ok(whole > 100 * Math.max(...sizes), `the whole drawing, ${whole} bytes, is far larger`);
    } finally {
      await browser.close();
      await studio.stop();
    }
  });
});

// Pixels of two screenshots that differ by more than antialiasing does, and how many there are.
async function differingPixels(page, a, b) {
  return page.evaluate(async (shots) => {
    const pixels = async (base64) => {
      const image = new Image();
      image.src = `data:image/png;base64,${base64}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return context.getImageData(0, 0, image.width, image.height).data;
    };
    const [x, y] = [await pixels(shots[0]), await pixels(shots[1])];
    let differing = 0;
    for (let i = 0; i < x.length; i += 4) {
      if (Math.max(Math.abs(x[i] - y[i]), Math.abs(x[i + 1] - y[i + 1]), Math.abs(x[i + 2] - y[i + 2])) > 48) differing += 1;
    }
    return { differing, total: x.length / 4 };
  }, [a.toString('base64'), b.toString('base64')]);
}

describe('a large drawing shown as a picture under what changes', () => {
  const layered = (above) => fixture(`layered-${above}.svg`, `<g inkscape:groupmode="layer" inkscape:label="Grid">${grid(2100)}</g>
<g inkscape:groupmode="layer" inkscape:label="Above" ${above}><circle cx="300" cy="420" r="80" fill="#2277cc"/></g>`);
  const CASES = [
    { name: 'one layer, the preview on top', args: [fixture('picture.svg', grid(2100))], picture: true },
    { name: 'a layer above the preview', args: [layered('')], picture: false },
    { name: 'a translucent layer above the preview', args: [layered('opacity="0.5"')], picture: false },
  ];
  for (const { name, args, picture } of CASES) {
    it(`looks as the live drawing: ${name}`, async () => {
      const studio = await startStudio(args);
      const browser = await launchBrowser();
      try {
        const page = await openPage(browser, studio, { timeout: 120000 });
        if (!picture) {
          // The layer above is the current one: the preview goes into the grid's layer, below it.
          await page.evaluate(async () => {
            const { command } = await import('/state.js');
            await command('/api/layer', { index: 0, current: true });
          });
        }
        await openFilter(page, 'KV07_Tessivo');
        const field = page.locator('#dock [data-item="4"] input');
        for (const value of [60, 80]) {
          await field.fill(String(value));
          await field.press('Enter');
          await settled(page);
        }
        const shown = () => page.evaluate(() => document.querySelector('#art-picture')?.getAttribute('display') === 'inline');
        if (picture) await page.waitForFunction(() => document.querySelector('#art-picture')?.getAttribute('display') === 'inline');
        await settled(page);
        assert.equal(await shown(), picture);
        const stage = page.locator('#stage');
        const before = await stage.screenshot();
        await page.evaluate(async () => (await import('/view.js')).dropPicture());
        await settled(page);
        assert.equal(await shown(), false);
        const live = await stage.screenshot();
        const { differing, total } = await differingPixels(page, before, live);
        assert.ok(differing < total / 1000, `${differing} of ${total} pixels differ from the live drawing`);
        assert.equal((await compareWithWhole(page)).same, true);
        await page.keyboard.press('Escape');
      } finally {
        await browser.close();
        await studio.stop();
      }
    });
  }
});

describe('a large drawing opens as the host\'s picture of it', () => {
  // [what, drawing, how the picture's answer is changed on its way, whether it stays]
  const CASES = [
    ['2,100 paths', fixture('open.svg', grid(2100)), null, true],
    ['2,100 paths, the picture of an older revision', fixture('open-older.svg', grid(2100)), (about) => ({ ...about, revision: about.revision - 1 }), false],
    ['2,100 paths, the picture of another view', fixture('open-moved.svg', grid(2100)), (about) => ({ ...about, view: [about.view[0] + 1, ...about.view.slice(1)] }), false],
  ];
  for (const [name, file, change, stays] of CASES) {
    it(`${name}: ${stays ? 'shown first, until a change reaches its art' : 'thrown away'}`, async () => {
      const studio = await startStudio([file]);
      const browser = await launchBrowser();
      try {
        const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
        page.on('pageerror', (error) => { throw error; });
        if (change) {
          await page.route('**/api/picture?*', async (route) => {
            const answer = await route.fetch();
            const about = change(JSON.parse(answer.headers()['x-kelvo-picture']));
            await route.fulfill({ response: answer, headers: { ...answer.headers(), 'x-kelvo-picture': JSON.stringify(about) } });
          });
        }
        await page.goto(studio.address);
        await page.waitForFunction(() => window.kelvoArtFilled);
        await settled(page);
        const looks = () => page.evaluate(() => ({
          picture: document.querySelector('#art-picture')?.getAttribute('display') === 'inline',
          art: document.querySelector('#art').style.display !== 'none',
          stats: window.kelvoPictureStats,
        }));
        const opened = await looks();
        assert.equal(opened.picture, stays, JSON.stringify(opened));
        assert.equal(opened.art, !stays, JSON.stringify(opened));
        assert.equal((await compareWithWhole(page)).same, true, 'the live drawing is in the page all the same');
        if (!stays) return;
        assert.equal(opened.stats.opened, 1);
        // The picture looks as the live drawing does, where the live drawing would be.
        const stage = page.locator('#stage');
        const pictured = await stage.screenshot();
        await page.evaluate(async () => {
          const { command } = await import('/state.js');
          await command('/api/select', { mode: 'all' });
        });
        await settled(page);
        assert.equal((await looks()).picture, true, 'a selection leaves the picture');
        await page.evaluate(async () => {
          const { command } = await import('/state.js');
          await command('/api/select', { mode: 'none' });
        });
        await page.evaluate(async () => (await import('/view.js')).dropPicture('test'));
        await settled(page);
        const live = await stage.screenshot();
        const { differing, total } = await differingPixels(page, pictured, live);
        assert.ok(differing < total / 1000, `${differing} of ${total} pixels differ from the live drawing`);
      } finally {
        await browser.close();
        await studio.stop();
      }
    });
  }

  it('drops the picture at the first patch that reaches its art; the view then equals a fresh load', async () => {
    const studio = await startStudio([fixture('open-patched.svg', grid(2100))]);
    const browser = await launchBrowser();
    try {
      const page = await openPage(browser, studio);
      await page.waitForFunction(() => window.kelvoArtFilled);
      await settled(page);
      assert.equal((await page.evaluate(() => window.kelvoPictureStats)).opened, 1);
      await page.evaluate(async () => {
        const { command } = await import('/state.js');
        await command('/api/select', { mode: 'rect', rect: [0, 792, 100, 600] });
        await command('/api/style', { fill: '#118844' });
      });
      await settled(page);
      const { why } = await page.evaluate(() => window.kelvoPictureStats);
      assert.equal(why, 'reached');
      assert.equal(await page.evaluate(() => document.querySelector('#art').style.display), '');
      assert.equal((await compareWithWhole(page)).same, true);
    } finally {
      await browser.close();
      await studio.stop();
    }
  });

  it('shows a small drawing live, as ever: the host answers that no picture would help', async () => {
    const studio = await startStudio([fixture('open-small.svg', grid(200))]);
    const browser = await launchBrowser();
    try {
      const page = await openPage(browser, studio);
      await settled(page);
      const { stats, status } = await page.evaluate(async () => ({
        stats: window.kelvoPictureStats,
        status: (await fetch('/api/picture?pixels=800,600', { headers: { 'X-Kelvo': '1' } })).status,
      }));
      assert.equal(status, 204);
      assert.equal(stats.made, 0);
      assert.equal(await page.evaluate(() => document.querySelector('#art').style.display), '');
    } finally {
      await browser.close();
      await studio.stop();
    }
  });
});
