// The select tool and the gestures it starts: a click selects what is painted under the pointer
// (Shift adds, Alt takes the object below), a drag on empty paper selects by rectangle, a drag
// on the selection moves it, its handles scale it and its rotation handle rotates it. Each
// gesture is shown live and sent as one transform when the button is released.
import { command, selection } from './state.js';
import { defineMode, endGesture, enterMode } from './modes.js';
import { eventPoint, handlePoints, hideMarquee, insideSelection, pixelsPerPoint, preview, showMarquee } from './view.js';

const DRAG_PIXELS = 4;      // a press moves this far on the screen before it is a drag
const HIT_PIXELS = 4;       // how near a stroke a click still hits it

export const tolerance = () => HIT_PIXELS / pixelsPerPoint();

function selectAt(point, { add = false, below = false, enter = false } = {}) {
  return command('/api/select', { mode: 'point', point, tolerance: tolerance(), add, below, enter });
}

defineMode('select', {
  pointerDown(event) {
    if (event.button !== 0) return;
    const handle = event.target.closest?.('[data-handle]')?.dataset.handle;
    if (handle === 'rotate') return enterMode('rotate', { event });
    if (handle) return enterMode('scale', { event, handle });
    const on = !event.shiftKey && !event.altKey && insideSelection(eventPoint(event));
    enterMode('press', { event, on });
  },
  doubleClick(event) {
    selectAt(eventPoint(event), { enter: true });
  },
});

// A press that becomes a click or a drag. A press on empty paper or an unselected object
// selects at once, so that a drag from an object moves it.
defineMode('press', {
  enter({ event, on }) {
    this.start = eventPoint(event);
    this.screen = [event.clientX, event.clientY];
    this.on = on;
    this.add = event.shiftKey;
    this.below = event.altKey;
    this.deciding = false;
    this.selecting = on || this.add || this.below ? null : selectAt(this.start);
  },
  async pointerMove(event) {
    const moved = Math.hypot(event.clientX - this.screen[0], event.clientY - this.screen[1]);
    if (moved < DRAG_PIXELS || this.deciding) return;
    if (this.on) return enterMode('move', { start: this.start, event });
    if (!this.selecting) return enterMode('marquee', { start: this.start, event, add: this.add });
    // Whether the press hit something decides between moving it and a rectangle.
    this.deciding = true;
    this.latest = event;
    const answer = await this.selecting;
    await new Promise(requestAnimationFrame);  // the new selection drawn, so that a move shows it
    if (this.deciding !== true) return;  // released meanwhile
    const hit = answer && selection(answer.document).count > 0;
    enterMode(hit ? 'move' : 'marquee', { start: this.start, event: this.latest, add: false });
  },
  pointerUp() {
    this.deciding = 'done';
    if (!this.selecting) selectAt(this.start, { add: this.add, below: this.below });
    endGesture();
  },
});

defineMode('marquee', {
  enter({ start, event, add }) {
    this.start = start;
    this.add = add;
    this.pointerMove(event);
  },
  exit() { hideMarquee(); },
  pointerMove(event) {
    this.end = eventPoint(event);
    showMarquee(this.start, this.end);
  },
  pointerUp() {
    const rect = [...this.start, ...this.end];
    endGesture();
    command('/api/select', { mode: 'rect', rect, add: this.add });
  },
});

// ---- Transforms. Matrices are [a, b, c, d, e, f] in artwork points (y up).

const translation = (dx, dy) => [1, 0, 0, 1, dx, dy];
const scaling = (sx, sy, [ox, oy]) => [sx, 0, 0, sy, ox - sx * ox, oy - sy * oy];
function rotation(degrees, [cx, cy]) {
  const radians = degrees * Math.PI / 180;
  const cos = Math.cos(radians);
  const sin = Math.sin(radians);
  return [cos, sin, -sin, cos, cx - cos * cx + sin * cy, cy - sin * cx - cos * cy];
}

// What the gestures share: the latest pointer position and modifiers, a redraw when a
// modifier changes, and one transform sent on release (nothing when it changes nothing).
const gesture = {
  keyDown(event) {
    if (event.key === 'Shift' || event.key === 'Alt') { this.update({ ...this.latest, shiftKey: event.shiftKey, altKey: event.altKey }); }
    if (event.key === 'Escape') { preview(null); endGesture(); }
    return true;
  },
  keyUp(event) {
    if (event.key === 'Shift' || event.key === 'Alt') this.update({ ...this.latest, shiftKey: event.shiftKey, altKey: event.altKey });
  },
  pointerMove(event) {
    this.update({ point: eventPoint(event), shiftKey: event.shiftKey, altKey: event.altKey });
  },
  update(input) {
    this.latest = input;
    this.request = this.compute(input);
    preview(this.request ? this.request.matrix : null);
  },
  async pointerUp() {
    const sent = this.request;
    endGesture();
    if (!sent) { preview(null); return; }
    const { matrix, ...body } = sent;
    const answer = await command('/api/transform', body);
    if (!answer || answer.refused) preview(null);
  },
};

// Moving: Shift keeps the move horizontal or vertical.
defineMode('move', {
  ...gesture,
  enter({ start, event }) {
    this.start = start;
    this.pointerMove(event);
  },
  compute({ point, shiftKey }) {
    let dx = point[0] - this.start[0];
    let dy = point[1] - this.start[1];
    if (shiftKey) { if (Math.abs(dx) > Math.abs(dy)) dy = 0; else dx = 0; }
    if (dx === 0 && dy === 0) return null;
    return { move: [dx, dy], matrix: translation(dx, dy) };
  },
});

const OPPOSITE = { nw: 'se', n: 's', ne: 'sw', e: 'w', se: 'nw', s: 'n', sw: 'ne', w: 'e' };
const MIN_SCALE = 0.001;
const limited = (s) => (Math.abs(s) < MIN_SCALE ? (s < 0 ? -MIN_SCALE : MIN_SCALE) : s);

// Scaling by a handle about the opposite handle (Alt: about the centre); Shift keeps the
// proportions.
defineMode('scale', {
  ...gesture,
  enter({ event, handle }) {
    const bounds = selection().bounds;
    const points = handlePoints(bounds);
    this.handle = handle;
    this.grip = points[handle];
    this.opposite = points[OPPOSITE[handle]];
    this.centre = [(bounds[0] + bounds[2]) / 2, (bounds[1] + bounds[3]) / 2];
    // The pointer's offset from the handle's centre stays, so that the press does not jump.
    const at = eventPoint(event);
    this.offset = [at[0] - this.grip[0], at[1] - this.grip[1]];
    this.latest = { point: at, shiftKey: event.shiftKey, altKey: event.altKey };
  },
  compute({ point, shiftKey, altKey }) {
    const origin = altKey ? this.centre : this.opposite;
    const x = point[0] - this.offset[0];
    const y = point[1] - this.offset[1];
    const spanX = this.grip[0] - origin[0];
    const spanY = this.grip[1] - origin[1];
    const movesX = this.handle.includes('e') || this.handle.includes('w');
    const movesY = this.handle.includes('n') || this.handle.includes('s');
    let sx = movesX && spanX !== 0 ? (x - origin[0]) / spanX : 1;
    let sy = movesY && spanY !== 0 ? (y - origin[1]) / spanY : 1;
    if (shiftKey) {
      const s = !movesY ? sx : !movesX ? sy : Math.abs(sx) > Math.abs(sy) ? sx : sy;
      sx = s;
      sy = s;
    }
    sx = limited(sx);
    sy = limited(sy);
    if (sx === 1 && sy === 1) return null;
    return { scale: [sx, sy], origin, matrix: scaling(sx, sy, origin) };
  },
});

// Rotating about the selection's centre; Shift turns in steps of 15°.
defineMode('rotate', {
  ...gesture,
  enter({ event }) {
    const [l, t, r, b] = selection().bounds;
    this.centre = [(l + r) / 2, (t + b) / 2];
    this.from = this.angle(eventPoint(event));
    this.latest = { point: eventPoint(event), shiftKey: event.shiftKey, altKey: event.altKey };
  },
  angle([x, y]) { return Math.atan2(y - this.centre[1], x - this.centre[0]) * 180 / Math.PI; },
  compute({ point, shiftKey }) {
    let degrees = this.angle(point) - this.from;
    degrees = ((degrees + 540) % 360) - 180;
    if (shiftKey) degrees = Math.round(degrees / 15) * 15;
    if (degrees === 0) return null;
    return { rotate: degrees, origin: this.centre, matrix: rotation(degrees, this.centre) };
  },
});

// Arrow keys nudge the selection 1 point (Shift: 10).
export function nudge(key, shift) {
  const step = shift ? 10 : 1;
  const move = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] }[key];
  if (!move || selection().count === 0) return false;
  command('/api/transform', { move });
  return true;
}
