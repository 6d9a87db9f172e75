// Copy as command line reproduces the studio's result exactly after any use of a filter: its
// second and third uses (which start from the last OK's record) and a moved view included, for
// every filter.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD, connect, startStudio } from './harness.js';

const DEMO = path.resolve(import.meta.dirname, '../../tools/demo');
const FILTERS = ['KV07_Tessivo', 'KV07_Ravelo', 'KV07_Quadrel', 'KV07_Volutia', 'KV07_Chromble'];

describe('exact command lines', () => {
  let studio, client, folder;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'kelvo-reproduce-'));
    studio = await startStudio([path.join(DEMO, 'shapes.svg')]);
    client = await connect(studio);
  });
  after(async () => {
    assert.equal(await studio.stop(), 0, studio.stderr());
    rmSync(folder, { recursive: true, force: true });
  });

  for (const filter of FILTERS) {
    it(`${filter}: its first, second and third uses with a moved view`, async () => {
      for (let use = 1; use <= 3; ++use) {
        await client.post('/api/view', { zoom: 0.75 + use / 4, center: [250 + 20 * use, 420 - 10 * use] });
        await client.post('/api/select', { mode: 'all' });
        const opened = await client.post('/api/open', { filter });
        assert.ok(opened.dialog, JSON.stringify(opened.messages));
        const tumble = opened.dialog.items.find((item) => item.type === 'button' && item.text === 'Tumble');
        let seq = 0;
        if (tumble && use > 1) {
          await client.post('/api/action', { dialog: opened.dialog.serial, seq: ++seq, kind: 'click', item: tumble.id });
        }
        const ended = await client.post('/api/action', { dialog: opened.dialog.serial, seq: ++seq, kind: 'ok' });
        assert.equal(ended.ended, true);
        // Compared as the drawing's file: the SVG text (a drawing edited in the studio travels as
        // before.svg, whose numbers are written to the file's precision).
        const drawn = await client.text('/api/export?format=svg');
        const { command, before } = await client.get('/api/command-line');
        if (use > 1) assert.match(command, / --record [0-9a-f]+/, 'a later use gives its record');
        // Made by filters alone: one pipeline from the start file, no before.svg.
        assert.equal(before, '');
        if (use > 1) assert.match(command, / \+ [a-z]+ .*--reseed \d+/);
        assert.match(command, / --view /);
        if (before) writeFileSync(path.join(folder, 'before.svg'), before);
        const output = path.join(folder, 'result.svg');
        execFileSync('sh', ['-c', command.replace(/result\.svg$/, output)],
          { cwd: folder, env: { ...process.env, PATH: `${BUILD}:${process.env.PATH}` } });
        assert.equal(readFileSync(output, 'utf8'), drawn, `use ${use}: ${command.slice(0, 200)}`);
      }
    });
  }
});

describe('after an edit by hand', () => {
  it('the command line starts from before.svg', async () => {
    const studio = await startStudio([]);
    try {
      const client = await connect(studio);
      for (const step of ['filter', 'draw', 'filter']) {
        if (step === 'draw') {
          await client.post('/api/draw', { shape: 'rect', from: [20, 20], to: [80, 60] });
          continue;
        }
        const opened = await client.post('/api/open', { filter: 'KV07_Volutia' });
        await client.post('/api/action', { dialog: opened.dialog.serial, seq: 1, kind: 'ok' });
      }
      const { command, before } = await client.get('/api/command-line');
      assert.match(command, /^kelvo run volutia --in before\.svg /);
      assert.doesNotMatch(command, / \+ /);
      assert.match(before, /<svg/);
    } finally {
      assert.equal(await studio.stop(), 0, studio.stderr());
    }
  });
});

describe('saved settings', () => {
  it('are saved from an open dialog and drawn again by kelvo run --settings', async () => {
    const config = mkdtempSync(path.join(tmpdir(), 'kelvo-settings-'));
    process.env.XDG_CONFIG_HOME = config;
    const studio = await startStudio([]);
    try {
      const client = await connect(studio);
      const opened = await client.post('/api/open', { filter: 'KV07_Volutia' });
      const tumble = opened.dialog.items.find((item) => item.type === 'button' && item.text === 'Tumble');
      await client.post('/api/action', { dialog: opened.dialog.serial, seq: 1, kind: 'click', item: tumble.id });
      const saved = await client.post('/api/save-settings', { name: 'Wild one' });
      assert.deepEqual(saved.dialog.savedSettings, ['Wild one']);
      await client.post('/api/action', { dialog: opened.dialog.serial, seq: 2, kind: 'ok' });
      const env = { ...process.env, PATH: `${BUILD}:${process.env.PATH}` };
      // The dialog as the settings open it is the dialog as the Tumble (under the studio's seed, 1) left it.
      const describe = (...words) => execFileSync('kelvo', ['describe', 'volutia', ...words], { env, encoding: 'utf8' });
      assert.equal(describe('--settings', 'Wild one'), describe('--seed', '1', '--tumble'));
      assert.equal(execFileSync('kelvo', ['settings', 'show', 'volutia', 'Wild one'], { env, encoding: 'utf8' }),
        describe('--seed', '1', '--tumble'));
      assert.match(execFileSync('kelvo', ['settings', 'list'], { env, encoding: 'utf8' }), /KV07_Volutia\tlast\tWild one/);
    } finally {
      assert.equal(await studio.stop(), 0, studio.stderr());
      delete process.env.XDG_CONFIG_HOME;
      rmSync(config, { recursive: true, force: true });
    }
  });
});
