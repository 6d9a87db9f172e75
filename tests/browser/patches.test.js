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
        assert.ok(stats.patches > 30, `most steps patched the view: ${JSON.stringify(stats)}`);
        assert.equal(stats.refused, 0, 'no patch was refused');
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
