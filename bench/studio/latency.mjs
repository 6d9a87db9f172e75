// The studio's latency as a person sees it: from an action in the page to the frame that shows
// its result, measured in Chromium. Dialog previews are split into the host's work (the
// plug-in's preview, then our export and answer), the transfer and the browser's drawing. Rows:
// Tessivo on an empty page and over drawings of 10,000 and 50,000 paths; Chromble recolouring
// 1,000, 10,000 and 50,000 selected paths; opening 50,000 paths (to the first frame showing the
// drawing, as the host's picture or live; to the live elements in the page; the first change that
// brings the live drawing back); select all of 50,000; undo of a recolour of 50,000; and the browser's floor: the page itself changing the fill of every path
// and painting. Then the goals' ratios.
//
//   node bench/studio/latency.mjs [build folder] [rows…]     (make bench runs it whole)
// rows: any of request, tessivo, chromble, open (open, select all and undo); none: all of them.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

process.env.KELVO_BUILD_DIR ||= path.resolve(process.argv[2] || 'build');
const { launchBrowser, openFilter, openPage, settled, startStudio } = await import('../../tests/browser/harness.js');

const rows = process.argv.slice(3);
const wanted = (name) => rows.length === 0 || rows.includes(name);
const ACTIONS = 41;  // the first is a warm-up
const REPEATS = 11;  // of the page's own actions, the first a warm-up
const folder = mkdtempSync(path.join(os.tmpdir(), 'kelvo-latency-'));

// A page of `count` small filled and stroked paths in a grid.
function drawing(count) {
  const side = Math.ceil(Math.sqrt(count));
  const cell = 600 / side;
  const paths = [];
  for (let i = 0; i < count; i += 1) {
    const x = (i % side) * cell + 6;
    const y = Math.floor(i / side) * cell + 96;
    const grey = 80 + (i * 37) % 150;
    paths.push(`<path id="p${i}" d="M${x.toFixed(2)} ${y.toFixed(2)}h${(cell * 0.8).toFixed(2)}l${(-cell * 0.4).toFixed(2)} ${(cell * 0.8).toFixed(2)}z" fill="rgb(${grey},${grey},${grey})" stroke="#000" stroke-width="0.5"/>`);
  }
  const file = path.join(folder, `paths-${count}.svg`);
  writeFileSync(file, `<svg xmlns="http://www.w3.org/2000/svg" width="612pt" height="792pt" viewBox="0 0 612 792">\n${paths.join('\n')}\n</svg>\n`);
  return file;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const figures = {};
function report(label, total, rest = '') {
  figures[label] = total;
  console.log(`${label.padEnd(40)} ${total.toFixed(1).padStart(8)} ms   ${rest}`);
}

// A studio on `args` and a page on it, for `use`.
async function withPage(args, use) {
  const studio = await startStudio(args);
  const browser = await launchBrowser();
  try {
    const started = Date.now();
    const page = await openPage(browser, studio, { timeout: 600000 });
    await settled(page);
    await use(page, Date.now() - started);
  } finally {
    await browser.close();
    await studio.stop();
  }
}

// Dialog previews: a value changed in the filter's dialog, `ACTIONS` times. With `floorLabel`,
// the browser's floor is measured between them, so that the ratio compares figures of the same
// minutes of a busy machine.
async function previews(label, args, filter, item, values, floorLabel = null) {
  await withPage(args, async (page) => {
    await openFilter(page, filter);
    const floors = [];
    for (let i = 0; i < ACTIONS; i += 1) {
      await pause();
      await enter(page, item, values[i % values.length]);
      if (floorLabel) {
        await pause();
        floors.push(await floor(page, i));
      }
    }
    if (floorLabel) report(floorLabel, median(floors.slice(1)));
    const timings = (await page.evaluate(() => window.kelvoTimings)).slice(1);
    const rows = timings.map((t) => {
      const host = t.host.action + t.host.answer;
      return { total: t.shown - t.started, host, plugin: t.host.action, transfer: t.answered - t.started - host,
               drawing: t.shown - t.answered };
    });
    const figure = (key) => median(rows.map((row) => row[key]));
    report(label, figure('total'), `host ${figure('host').toFixed(1).padStart(6)} (preview ${figure('plugin').toFixed(1).padStart(6)})   ` +
           `transfer ${figure('transfer').toFixed(1).padStart(6)}   drawing ${figure('drawing').toFixed(1).padStart(6)}   [${rows.length} actions]`);
    await page.keyboard.press('Escape');
  });
}

// A person's pace between actions: the browser finishes drawing the last frame's tiles first
// (back to back, an action would also wait for those of the one before).
const pause = () => new Promise((resolve) => setTimeout(resolve, 150));

// A value typed into the dialog's field `item` and confirmed, as Enter does, from inside the page,
// until the frame showing the answer: the driver sends nothing to the browser meanwhile (its own
// messages would share the browser's threads with the action measured).
function enter(page, item, value) {
  return page.evaluate(([id, text]) => new Promise((resolve, reject) => {
    const field = document.querySelector(`#dock [data-item="${id}"] input`);
    const timings = window.kelvoTimings;
    const before = timings.length;
    field.value = String(text);
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    const started = performance.now();
    const wait = () => {
      if (timings.length > before && !document.body.classList.contains('busy')) resolve();
      else if (performance.now() - started > 60000) reject(new Error('no answer shown'));
      else setTimeout(wait, 5);
    };
    wait();
  }), [item, value]);
}

// One of the studio's commands sent by the page as its menus do, to the frame that shows it.
function timedCommand(page, route, body) {
  return page.evaluate(async ([r, b]) => {
    const { command } = await import('/state.js');
    const started = performance.now();
    await command(r, b);
    await new Promise((resolve) => requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    }));
    return performance.now() - started;
  }, [route, body]);
}

// The browser's floor: the page sets the fill of every path itself, a colour of its own to each
// as a recolour does (two sets of random colours made beforehand, used in turn), and the frame
// is painted.
function floor(page, round) {
  return page.evaluate((n) => {
    const paths = [...document.querySelectorAll('#art path')];
    if (window.kelvoFloorColours?.[0].length !== paths.length) {
      const random = () => `#${Math.floor(Math.random() * 0x1000000).toString(16).padStart(6, '0')}`;
      window.kelvoFloorColours = [0, 1].map(() => paths.map(random));
    }
    const colours = window.kelvoFloorColours[n % 2];
    return new Promise((resolve) => {
      const started = performance.now();
      for (let i = 0; i < paths.length; i += 1) paths[i].setAttribute('fill', colours[i]);
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - started);
        channel.port2.postMessage(null);
      });
    });
  }, round);
}

async function repeated(measure) {
  const values = [];
  for (let i = 0; i < REPEATS; i += 1) values.push(await measure(i));
  return median(values.slice(1));
}

console.log('median latency, action in the page to the frame showing its result (the floors: the page itself setting');
console.log('a colour of its own on every path, to the frame showing it)');
// What one request costs the page at least (a heartbeat, answered without the plug-in thread):
// the most that one long-lived connection in place of a request per action could save.
if (wanted('request')) await withPage([], async (page) => {
  report('floor: one request and its answer', await page.evaluate(async () => {
    const { request } = await import('/state.js');
    const values = [];
    for (let i = 0; i < 41; i += 1) {
      const started = performance.now();
      await request('POST', '/api/heartbeat', {});
      values.push(performance.now() - started);
    }
    return values.slice(1).sort((a, b) => a - b)[20];
  }));
});
if (wanted('tessivo')) await previews('Tessivo, empty page', [], 'KV07_Tessivo', 4, [60, 80]);
for (const count of wanted('tessivo') ? [10000, 50000] : []) {
  await previews(`Tessivo, over ${count.toLocaleString('en')} paths`, [drawing(count)], 'KV07_Tessivo', 4, [60, 80]);
}
for (const count of wanted('chromble') ? [1000, 10000, 50000] : []) {
  await previews(`Chromble, ${count.toLocaleString('en')} paths`, [drawing(count), '--select', 'all'], 'KV07_Chromble', 4, [20, 30],
                 count === 1000 ? null : `floor: the page refills ${count.toLocaleString('en')} paths`);
}
if (wanted('open')) await withPage([drawing(50000)], async (page, opened) => {
  await page.waitForFunction(() => window.kelvoFirstShown && window.kelvoArtFilled);
  const { shown, filled, pictured } = await page.evaluate(() => ({
    shown: window.kelvoFirstShown, filled: window.kelvoArtFilled, pictured: window.kelvoPictureStats.opened > 0 }));
  report('open, 50,000 paths', shown, `(the page's loading started to the drawing shown${pictured ? ' as the host\'s picture' : ''}; ` +
         `${opened} ms with the browser's own start)`);
  report('open: the live elements in the page', filled, pictured ? '(hidden under the picture)' : '(no picture)');
  // What the picture defers: the first change that reaches its art brings the live drawing back.
  await timedCommand(page, '/api/select', { mode: 'all' });
  const recolour = await timedCommand(page, '/api/style', { fill: '#884411' });
  const why = await page.evaluate(() => window.kelvoPictureStats.why);
  report('open: the first recolour of all, live again', recolour, pictured ? `(the picture ended: ${why})` : '(no picture)');
  report('select all, 50,000 paths', await repeated((i) => timedCommand(page, '/api/select', { mode: i % 2 ? 'none' : 'all' })));
  await timedCommand(page, '/api/select', { mode: 'all' });
  await timedCommand(page, '/api/style', { fill: '#118844' });
  // Undo and redo in turn, each beside the floor measured right after it.
  const undos = [];
  const floors = [];
  for (let i = 0; i < 2 * REPEATS; i += 1) {
    undos.push(await timedCommand(page, i % 2 ? '/api/redo' : '/api/undo', {}));
    floors.push(await floor(page, i));
  }
  report('undo of a 50,000-path recolour', median(undos.slice(1)));
  report('floor: the page refills 50,000 paths, beside the undos', median(floors.slice(1)));
});

const ratio = (a, b, goal) => {
  if (!(a in figures && b in figures)) return;
  const value = figures[a] / figures[b];
  console.log(`${`${a} / ${b}`.padEnd(78)} ${value.toFixed(2).padStart(6)}   goal <= ${goal}   ${value <= goal ? 'met' : 'NOT met'}`);
};
console.log('ratios');
ratio('Tessivo, over 10,000 paths', 'Tessivo, empty page', 1.2);
ratio('Tessivo, over 50,000 paths', 'Tessivo, empty page', 1.2);
ratio('Chromble, 10,000 paths', 'floor: the page refills 10,000 paths', 1.3);
ratio('Chromble, 50,000 paths', 'floor: the page refills 50,000 paths', 1.3);
ratio('undo of a 50,000-path recolour', 'floor: the page refills 50,000 paths, beside the undos', 1.3);
const select = figures['select all, 50,000 paths'];
if (select !== undefined) console.log(`${'select all, 50,000 paths'.padEnd(78)} ${select.toFixed(1).padStart(6)} ms   goal <= 100 ms   ${select <= 100 ? 'met' : 'NOT met'}`);
const open = figures['open, 50,000 paths'];
if (open !== undefined) console.log(`${'open, 50,000 paths'.padEnd(78)} ${open.toFixed(0).padStart(6)} ms   goal < 1000 ms   ${open < 1000 ? 'met' : 'NOT met'}`);
rmSync(folder, { recursive: true, force: true });
