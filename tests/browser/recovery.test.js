// Nothing is lost when the studio dies: a plug-in that crashes ends only its command (the
// supervisor starts the studio again on the same address, from the recovery file, with that
// plug-in turned off), and a studio killed outright comes back with the work it had.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { once } from 'node:events';
import { BUILD, connect, eventually, startStudio } from './harness.js';

const DEMO = path.resolve(import.meta.dirname, '../../tools/demo');
const PROBE_PLUGINS = path.join(BUILD, 'tests/host/plugins');
const CRASH_ON_PURPOSE = -11;  // the probe plug-in's failure code that raises SIGSEGV

describe('recovery', () => {
  let folder, start, state;
  before(() => {
    folder = mkdtempSync(path.join(tmpdir(), 'kelvo-recovery-'));
    start = path.join(folder, 'poster.svg');
    copyFileSync(path.join(DEMO, 'area.svg'), start);
    state = path.join(folder, 'state');
    process.env.XDG_STATE_HOME = state;
    process.env.KELVO_PLUGIN_PATH = PROBE_PLUGINS;
  });
  after(() => {
    delete process.env.XDG_STATE_HOME;
    delete process.env.KELVO_PLUGIN_PATH;
    rmSync(folder, { recursive: true, force: true });
  });
  const recoveryFiles = () => (existsSync(path.join(state, 'kelvo/recovery')) ? readdirSync(path.join(state, 'kelvo/recovery')) : []);

  it('survives a plug-in that crashes, with the drawing as before its command', async () => {
    const studio = await startStudio([start]);
    try {
      const client = await connect(studio);
      const drawn = await client.post('/api/draw', { shape: 'rect', from: [10, 10], to: [60, 40] });
      assert.equal(drawn.document.selection.count, 1);
      await eventually('the recovery file', () => recoveryFiles().length === 1);
      const before = await client.get('/api/export?format=json');
      const probe = (await client.get('/api/state')).filters.find((filter) => filter.title.startsWith('Probe'));
      assert.ok(probe, 'the probe plug-in is loaded');
      const opened = await client.post('/api/open', { filter: probe.name });
      const dialog = opened.dialog;
      // The probe draws its preview as the value changes, and crashes doing so.
      await client.post('/api/action', { dialog: dialog.serial, seq: 1, kind: 'set', item: 6, value: CRASH_ON_PURPOSE })
        .catch(() => {});
      const after = await eventually('the studio again', async () => {
        const answer = await client.get('/api/state');
        return answer.messages.some((message) => /started again/.test(message.text)) ? answer : null;
      });
      assert.ok(after.messages.some((message) => message.text.includes(probe.name.split('_')[0]) || /KV00_Probe/.test(message.text)),
        JSON.stringify(after.messages));
      assert.equal(after.filters.find((filter) => filter.name === probe.name), undefined, 'the plug-in is off');
      assert.equal(after.dialog, null);
      assert.deepEqual(await client.get('/api/export?format=json'), before);
      assert.equal(readFileSync(start, 'utf8'), readFileSync(path.join(DEMO, 'area.svg'), 'utf8'), 'the start file untouched');
      assert.match(studio.stderr(), /stopped by signal 11 .* in KV00_Probe/);
    } finally {
      assert.equal(await studio.stop(), 0, studio.stderr());
    }
    assert.deepEqual(recoveryFiles(), [], 'a clean exit leaves nothing to recover');
  });

  it('restores the exact drawing after kill -9', async () => {
    const first = await startStudio([start]);
    const client = await connect(first);
    await client.post('/api/draw', { shape: 'ellipse', from: [100, 100], to: [180, 150] });
    await client.post('/api/transform', { rotate: 30, origin: [140, 125] });
    await eventually('the recovery file', () => recoveryFiles().length === 1);
    await new Promise((resolve) => setTimeout(resolve, 1500));  // the last change written too
    // The drawing as its file holds it: the SVG export (its numbers are the file's precision).
    const exported = (c) => c.text('/api/export?format=svg');
    const before = await exported(client);
    first.child.kill('SIGKILL');
    await once(first.child, 'exit');
    assert.equal(recoveryFiles().length, 1);

    const second = await startStudio([start]);
    try {
      const again = await connect(second);
      const state = await again.get('/api/state');
      assert.ok(state.messages.some((message) => /^Restored/.test(message.text)), JSON.stringify(state.messages));
      assert.equal(state.studio.dirty, true);
      assert.equal(await exported(again), before);
      await again.post('/api/save');
      assert.deepEqual(recoveryFiles(), [], 'Save leaves nothing to recover');
    } finally {
      assert.equal(await second.stop(), 0, second.stderr());
    }
  });
});
