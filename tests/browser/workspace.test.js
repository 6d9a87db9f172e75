// The studio as a vector workspace, through the real host and checked in the exported drawing:
// drawing each shape, selecting what is painted, moving, scaling, rotating and nudging, the
// Edit and Object commands, and the toolbar's style applied to the selection.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { clickAt, drag, exportJson, keys, menu, rectangle, screenPoint, settled, useStudio } from './harness.js';

const EPSILON = 1e-3;
const SHOTS = process.env.KELVO_SCREENSHOTS || '/tmp';

// The art of the first layer, bottom first.
const art = async (page) => (await exportJson(page)).layers[0].art;
const anchors = (object) => object.segments.map((segment) => segment.anchor);
const near = (a, b, epsilon = EPSILON) => Math.abs(a - b) <= epsilon;

function assertPoints(actual, expected, message) {
  assert.equal(actual.length, expected.length, `${message}: ${JSON.stringify(actual)}`);
  actual.forEach((point, index) => {
    assert.ok(near(point[0], expected[index][0]) && near(point[1], expected[index][1]),
              `${message}: point ${index} is ${point}, not ${expected[index]}`);
  });
}

// Every anchor of an object (children too).
function allAnchors(object) {
  return [...(object.segments || []).map((s) => s.anchor), ...(object.children || []).flatMap(allAnchors)];
}

function boundsOf(object) {
  const points = allAnchors(object);
  const xs = points.map(([x]) => x);
  const ys = points.map(([, y]) => y);
  return [Math.min(...xs), Math.max(...ys), Math.max(...xs), Math.min(...ys)];
}

// A new empty Letter page, at actual size.
async function clean(page) {
  await menu(page, 'file', 'new');
  await page.locator('#modal-layer button[type="submit"]').click();
  await settled(page);
  await menu(page, 'view', 'actual-size');
}

describe('drawing', () => {
  let page;
  useStudio([], (opened) => ({ page } = opened));

  it('draws each shape with the current style, selected, one undo step each', async () => {
    await menu(page, 'view', 'actual-size');
    const cases = [
      { key: 'r', from: [100, 700], to: [200, 640], keys: [],
        check: (o) => assertPoints(anchors(o), [[100, 700], [200, 700], [200, 640], [100, 640]], 'rectangle') },
      { key: 'r', from: [250, 700], to: [300, 620], keys: ['Shift'],  // a square of the larger side
        check: (o) => assertPoints(anchors(o), [[250, 700], [330, 700], [330, 620], [250, 620]], 'square') },
      { key: 'e', from: [400, 660], to: [440, 640], keys: ['Alt'],  // from the centre
        check: (o) => assertPoints(anchors(o), [[400, 680], [440, 660], [400, 640], [360, 660]], 'ellipse') },
      { key: 'e', from: [100, 500], to: [160, 530], keys: ['Shift'],
        check: (o) => { const [l, t, r, b] = boundsOf(o); assert.ok(near(r - l, t - b), 'a circle'); } },
      { key: 'p', from: [300, 500], to: [300, 540], keys: [],
        check: (o) => regular(o, [300, 500], 40, 6) },
      { key: 'vpp', from: [450, 500], to: [450, 550], keys: [],
        check: (o) => regular(o, [450, 500], 50, 5, 25) },
      { key: 'l', from: [100, 300], to: [200, 390], keys: ['Shift'],  // 45° steps
        check: (o) => {
          const [[x0, y0], [x1, y1]] = anchors(o);
          assertPoints([[x0, y0]], [[100, 300]], 'line start');
          assert.ok(near(x1 - x0, y1 - y0), `a line at 45°: ${[x1, y1]}`);
        } },
    ];
    for (const shape of cases) {
      for (const key of shape.key) await keys(page, key);
      const before = await art(page);
      await drag(page, shape.from, shape.to, { keys: shape.keys });
      const after = await art(page);
      assert.equal(after.length, before.length + 1, `${shape.key} drew one path`);
      const drawn = after.at(-1);
      shape.check(drawn);
      assert.equal(drawn.style.strokeWidth, 1, 'the current style');
      assert.equal(Number(await page.locator('#view').getAttribute('data-selected')), 1, 'the new path is selected');
    }
    await page.screenshot({ path: path.join(SHOTS, 'workspace-shapes.png') });
    await keys(page, 'Control+z');
    assert.equal((await art(page)).length, cases.length - 1, 'Undo takes back the last shape only');
  });

  it('shows the rectangle while it is dragged, and nothing once released', async () => {
    await keys(page, 'r');
    const [x0, y0] = await screenPoint(page, [100, 200]);
    const [x1, y1] = await screenPoint(page, [200, 100]);
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x1, y1, { steps: 4 });
    assert.equal(await page.locator('#draft rect').count(), 1);
    await page.mouse.up();
    await settled(page);
    assert.equal(await page.locator('#draft *').count(), 0);
    await keys(page, 'v');
  });
});

// Vertices at the radius around the centre, the first straight up, evenly spaced (a star's
// every other one at the inner radius).
function regular(object, [cx, cy], radius, count, inner = null) {
  const points = anchors(object);
  assert.equal(points.length, inner ? count * 2 : count);
  assertPoints([points[0]], [[cx, cy + radius]], 'first point straight up');
  points.forEach(([x, y], index) => {
    const r = inner && index % 2 === 1 ? inner : radius;
    assert.ok(near(Math.hypot(x - cx, y - cy), r), `vertex ${index} at radius ${r}`);
  });
}

describe('selecting what is painted', () => {
  let page;
  useStudio([], (opened) => ({ page } = opened));

  it('hits fills, strokes and stacked shapes, not empty paper inside a box', async () => {
    await menu(page, 'view', 'actual-size');
    // A filled rectangle, a smaller one on top of it, an unfilled one, and a filled ellipse.
    await rectangle(page, [100, 400], [300, 600]);
    await rectangle(page, [150, 450], [250, 550]);
    await keys(page, 'Control+Shift+a');  // style changes apply to the selection too
    await page.locator('#style-fill-none').check();
    await settled(page);
    await rectangle(page, [350, 400], [550, 600]);
    await keys(page, 'Control+Shift+a');  // the fill comes back for new art only
    await page.locator('#style-fill-none').uncheck();
    await keys(page, 'e');
    await drag(page, [100, 100], [300, 300]);
    await keys(page, 'v');
    const [under, over, open, ellipse] = await art(page);
    const cases = [
      { at: [120, 420], hit: under, what: 'inside a filled shape' },
      { at: [450, 500], hit: null, what: 'inside an unfilled shape' },
      { at: [350.5, 500], hit: open, what: 'on a stroke' },
      { at: [110, 110], hit: null, what: 'in an ellipse\'s box, off the ellipse' },
      { at: [200, 200], hit: ellipse, what: 'inside the ellipse' },
      { at: [200, 500], hit: over, what: 'stacked: the top one' },
      { first: [200, 500], at: [200, 500], hit: under, modifiers: ['Alt'], what: 'stacked, Alt: the one below the selected one' },
    ];
    for (const { first, at, hit, modifiers, what } of cases) {
      if (first) await clickAt(page, first);
      await clickAt(page, at, { keys: modifiers });
      // Delete shows in the drawing what was selected; Undo puts it back.
      const before = await art(page);
      await keys(page, 'Delete');
      const after = await art(page);
      if (hit === null) {
        assert.equal(after.length, before.length, `${what}: nothing selected`);
      } else {
        assert.equal(after.length, before.length - 1, what);
        assert.ok(!after.some((o) => JSON.stringify(o) === JSON.stringify(hit)), `${what}: the right object`);
        await keys(page, 'Control+z');
      }
    }
  });

  it('selects by rectangle what it touches, adds with Shift, and clears the marquee on release', async () => {
    await clickAt(page, [600, 50]);  // empty paper: nothing
    assert.equal(Number(await page.locator('#view').getAttribute('data-selected')), 0);
    await drag(page, [90, 390], [160, 460]);  // touches both stacked rectangles
    assert.equal(Number(await page.locator('#view').getAttribute('data-selected')), 2);
    assert.ok(await page.locator('#marquee').isHidden(), 'the marquee is gone');
    await clickAt(page, [200, 200], { keys: ['Shift'] });
    assert.equal(Number(await page.locator('#view').getAttribute('data-selected')), 3);
    await page.screenshot({ path: path.join(SHOTS, 'workspace-selection.png') });
  });
});

describe('transforming the selection', () => {
  let page;
  useStudio([], (opened) => ({ page } = opened));

  // One rectangle (100..200 × 500..600), selected; returns its anchors after `act`.
  async function transformed(act) {
    await clean(page);
    await rectangle(page, [100, 500], [200, 600]);
    await act();
    return anchors((await art(page))[0]);
  }

  it('moves, scales, rotates and nudges with exact results, each one undo step', async () => {
    const handle = async (name) => page.locator(`#selection [data-handle="${name}"]`).boundingBox()
      .then((box) => [box.x + box.width / 2, box.y + box.height / 2]);
    const pull = async (name, by, keys = []) => {
      const [x, y] = await handle(name);
      const [ox, oy] = await screenPoint(page, [0, 0]);
      const [bx, by2] = await screenPoint(page, by);
      for (const key of keys) await page.keyboard.down(key);
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + (bx - ox), y + (by2 - oy), { steps: 5 });
      await page.mouse.up();
      for (const key of keys) await page.keyboard.up(key);
      await settled(page);
    };
    const cases = [
      { what: 'drag to move', act: () => drag(page, [150, 550], [180, 520]),
        expected: [[130, 570], [230, 570], [230, 470], [130, 470]] },
      { what: 'arrow nudges 1 pt', act: async () => { await keys(page, 'ArrowRight'); await keys(page, 'ArrowUp'); },
        expected: [[101, 601], [201, 601], [201, 501], [101, 501]] },
      { what: 'Shift+arrow nudges 10 pt', act: () => keys(page, 'Shift+ArrowLeft'),
        expected: [[90, 600], [190, 600], [190, 500], [90, 500]] },
      { what: 'corner handle scales about the opposite corner', act: () => pull('ne', [100, 50]),
        expected: [[100, 650], [300, 650], [300, 500], [100, 500]] },
      { what: 'Alt scales about the centre', act: () => pull('e', [50, 0], ['Alt']),
        expected: [[50, 600], [250, 600], [250, 500], [50, 500]] },
      { what: 'Shift keeps the proportions', act: () => pull('se', [100, -20], ['Shift']),
        expected: [[100, 600], [300, 600], [300, 400], [100, 400]] },
      { what: 'rotation handle, Shift: 90°', act: async () => {
        const [x, y] = await handle('rotate');
        const [cx, cy] = await screenPoint(page, [150, 550]);
        await page.keyboard.down('Shift');
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(cx - (cy - y), cy + 3, { steps: 8 });  // a quarter turn to the left
        await page.mouse.up();
        await page.keyboard.up('Shift');
        await settled(page);
      }, expected: [[100, 500], [100, 600], [200, 600], [200, 500]] },
    ];
    for (const { what, act, expected } of cases) {
      const result = await transformed(act);
      assertPoints(result, expected, what);
      if (what.startsWith('corner')) await page.screenshot({ path: path.join(SHOTS, 'workspace-handles.png') });
      await keys(page, 'Control+z');
      if (!what.includes('nudge')) assertPoints(anchors((await art(page))[0]), [[100, 600], [200, 600], [200, 500], [100, 500]], `${what}: undone`);
    }
  });
});

describe('editing and placing', () => {
  let page;
  useStudio([], (opened) => ({ page } = opened));

  it('deletes, duplicates, copies, pastes, groups and orders', async () => {
    await menu(page, 'view', 'actual-size');
    await rectangle(page, [100, 500], [200, 600]);
    await keys(page, 'Control+d');
    let objects = await art(page);
    assert.equal(objects.length, 2);
    assertPoints([anchors(objects[1])[0]], [[110, 590]], 'a duplicate 10 pt right and down');
    await keys(page, 'Control+c');
    await keys(page, 'Control+v');
    objects = await art(page);
    assertPoints([anchors(objects[2])[0]], [[120, 580]], 'a paste 10 pt right and down');
    await keys(page, 'Control+Shift+v');
    assertPoints([anchors((await art(page))[3])[0]], [[110, 590]], 'paste in place');
    await keys(page, 'Delete');
    assert.equal((await art(page)).length, 3);
    await clickAt(page, [215, 485]);  // only the paste is there
    await keys(page, 'Control+x');
    assert.equal((await art(page)).length, 2);
    // Order: the first rectangle to the front and back again.
    await clickAt(page, [105, 505]);
    await keys(page, 'Control+Shift+BracketRight');
    objects = await art(page);
    assertPoints([anchors(objects.at(-1))[0]], [[100, 600]], 'brought to the front');
    await keys(page, 'Control+BracketLeft');
    assertPoints([anchors((await art(page))[0])[0]], [[100, 600]], 'sent backward');
    await keys(page, 'Control+a');
    await keys(page, 'Control+g');
    objects = await art(page);
    assert.equal(objects.length, 1);
    assert.equal(objects[0].children.length, 2, 'one group of two');
    await keys(page, 'Control+Shift+g');
    assert.equal((await art(page)).length, 2);
  });

  it('aligns to the selection and the page, centres and fits to the page', async () => {
    await clean(page);
    await rectangle(page, [100, 500], [200, 600]);
    await rectangle(page, [300, 300], [340, 360]);
    await keys(page, 'Control+a');
    const align = async (edge, to) => {
      await page.click('#object-menu .menu-title');
      await page.locator('#align-to').selectOption(to);
      await page.click(`#object-menu [data-command="align-${edge}"]`);
      await settled(page);
      return (await art(page)).map(boundsOf);
    };
    let boxes = await align('left', 'selection');
    assert.deepEqual(boxes.map(([l]) => l), [100, 100]);
    boxes = await align('top', 'page');
    assert.deepEqual(boxes.map(([, t]) => t), [792, 792]);
    await menu(page, 'object', 'centre-on-page');
    const [l, t, r, b] = [Math.min(...boxes.map((x) => x[0])), 792, Math.max(...boxes.map((x) => x[2])), Math.min(...boxes.map((x) => x[3]))];
    const centred = (await art(page)).map(boundsOf);
    const shift = [306 - (l + r) / 2, 396 - (t + b) / 2];
    centred.forEach((box, i) => assert.ok(near(box[0], boxes[i][0] + shift[0]) && near(box[1], boxes[i][1] + shift[1]), 'centred as one'));
    await menu(page, 'object', 'fit-to-page');
    const fitted = (await art(page)).map(boundsOf);
    const left = Math.min(...fitted.map((x) => x[0]));
    const right = Math.max(...fitted.map((x) => x[2]));
    const top = Math.max(...fitted.map((x) => x[1]));
    const bottom = Math.min(...fitted.map((x) => x[3]));
    const box = `${[left, top, right, bottom]}`;
    assert.ok((near(left, 18) && near(right, 594)) || (near(bottom, 18) && near(top, 774)), `as large as fits within 18 pt: ${box}`);
    assert.ok(left >= 18 - EPSILON && right <= 594 + EPSILON && bottom >= 18 - EPSILON && top <= 774 + EPSILON, box);
  });

  it('shows the selection\'s style in the toolbar and applies a change to it, one undo step', async () => {
    await clean(page);
    await rectangle(page, [100, 500], [200, 600]);
    assert.equal(await page.locator('#style-fill').inputValue(), '#ffffff');
    await page.locator('#style-fill').evaluate((input) => { input.value = '#ff0000'; input.dispatchEvent(new Event('change')); });
    await settled(page);
    await page.locator('#style-stroke-none').check();
    await settled(page);
    await page.locator('#style-opacity').fill('50');
    await page.locator('#style-opacity').press('Enter');
    await settled(page);
    let [object] = await art(page);
    assert.deepEqual(object.style.fill.channels, [0, 1, 1, 0], 'red in the document\'s colour model');
    assert.equal(object.style.strokePaint, false);
    assert.equal(object.opacity, 0.5);
    await keys(page, 'Control+z');
    [object] = await art(page);
    assert.equal(object.opacity, 1, 'undo takes back the opacity only');
    assert.equal(object.style.strokePaint, false);
    // New art gets the style too; the eyedropper takes a clicked object's style.
    await keys(page, 'Control+Shift+a');
    await page.locator('#style-fill').evaluate((input) => { input.value = '#0000ff'; input.dispatchEvent(new Event('change')); });
    await settled(page);
    await rectangle(page, [300, 500], [400, 600]);
    [, object] = await art(page);
    assert.deepEqual([object.style.fill.kind, ...object.style.fill.channels], [1, 1, 1, 0, 0], 'new art in the drawing\'s four-colour model');
    await keys(page, 'i');
    await clickAt(page, [150, 550]);
    await keys(page, 'v');
    [, object] = await art(page);
    assert.deepEqual(object.style.fill.channels, [0, 1, 1, 0], 'the eyedropper gave it the red fill');
    assert.equal(object.style.strokePaint, false);
  });
});
