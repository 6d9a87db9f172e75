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
