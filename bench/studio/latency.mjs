// The studio's preview latency as a person sees it: from a value changed in the page to the
// frame that shows the redrawn document, measured in Chromium, with its split into the host's
// work (the plug-in's preview, then our export and answer), the transfer and the browser's
// drawing. Runs Chromble on documents of 1,000, 10,000 and 50,000 paths and Tessivo at first use.
//
//   node bench/studio/latency.mjs [build folder]     (make bench runs it)
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

process.env.KELVO_BUILD_DIR ||= path.resolve(process.argv[2] || 'build');
const { launchBrowser, openFilter, openPage, settled, startStudio } = await import('../../tests/browser/harness.js');

const ACTIONS = 41;  // the first is a warm-up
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

async function measure(label, studioArgs, filter, item, values) {
  const studio = await startStudio(studioArgs);
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, studio, { timeout: 600000 });  // 50,000 paths take a while
    await openFilter(page, filter);
    const field = page.locator(`#dock [data-item="${item}"] input`);
    for (let i = 0; i < ACTIONS; i += 1) {
      await field.fill(String(values[i % values.length]));
      await field.press('Enter');
      await settled(page);
    }
    const timings = (await page.evaluate(() => window.kelvoTimings)).slice(1);
    const rows = timings.map((t) => {
      const host = t.host.action + t.host.answer;
      return { total: t.shown - t.started, host, plugin: t.host.action, transfer: t.answered - t.started - host,
               drawing: t.shown - t.answered };
    });
    const figure = (key) => median(rows.map((row) => row[key])).toFixed(1);
    console.log(`${label.padEnd(34)} ${figure('total').padStart(7)} ms   host ${figure('host').padStart(6)} ` +
                `(preview ${figure('plugin').padStart(6)})   transfer ${figure('transfer').padStart(6)}   ` +
                `drawing ${figure('drawing').padStart(6)}   [${rows.length} actions]`);
    await page.keyboard.press('Escape');
  } finally {
    await browser.close();
    await studio.stop();
  }
}

console.log('median latency, action in the page to the frame showing the redrawn document');
await measure('Tessivo, first use', [], 'KV07_Tessivo', 4, [60, 80]);
for (const count of [1000, 10000, 50000]) {
  await measure(`Chromble, ${count.toLocaleString('en')} paths`, [drawing(count), '--select', 'all'], 'KV07_Chromble', 4,
                [20, 30]);
}
rmSync(folder, { recursive: true, force: true });
