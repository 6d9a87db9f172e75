// The drawing tools (rectangle, ellipse, polygon, star, line) and the eyedropper. A drawing tool
// shows the shape while it is dragged and asks the host for it on release: Shift constrains
// (square, circle, a line at 45° steps), Alt draws from the centre. A polygon or star is always
// drawn from its centre, its first point straight up.
import { $, command, state } from './state.js';
import { defineMode } from './modes.js';
import { eventPoint } from './view.js';
import { tolerance } from './select.js';

const SVG_NS = 'http://www.w3.org/2000/svg';
const MIN_DRAG_PIXELS = 3;

// Sides of the polygon and the star; the tool strip's box changes them.
export const sides = { polygon: 6, star: 5 };

// The corners of a box dragged from `from` to `to` (Shift: square; Alt: `from` is the centre).
function dragBox(from, to, constrain, centre) {
  let dx = to[0] - from[0];
  let dy = to[1] - from[1];
  if (constrain) {
    const side = Math.max(Math.abs(dx), Math.abs(dy));
    dx = Math.sign(dx || 1) * side;
    dy = Math.sign(dy || 1) * side;
  }
  const start = centre ? [from[0] - dx, from[1] - dy] : from;
  const end = [from[0] + dx, from[1] + dy];
  return [Math.min(start[0], end[0]), Math.min(start[1], end[1]), Math.max(start[0], end[0]), Math.max(start[1], end[1])];
}

// The vertices of a regular polygon or star of `count` points around `from` through `to`.
function vertices(shape, count, from, to) {
  const radius = Math.hypot(to[0] - from[0], to[1] - from[1]);
  const points = [];
  const steps = shape === 'star' ? count * 2 : count;
  for (let i = 0; i < steps; i += 1) {
    const r = shape === 'star' && i % 2 === 1 ? radius / 2 : radius;
    const angle = Math.PI / 2 + (2 * Math.PI * i) / steps;
    points.push([from[0] + r * Math.cos(angle), from[1] + r * Math.sin(angle)]);
  }
  return points;
}

function lineEnd(from, to, constrain) {
  if (!constrain) return to;
  const dx = to[0] - from[0];
  const dy = to[1] - from[1];
  const step = Math.PI / 4;
  const angle = Math.round(Math.atan2(dy, dx) / step) * step;
  const length = Math.hypot(dx, dy);
  return [from[0] + length * Math.cos(angle), from[1] + length * Math.sin(angle)];
}

// The shape as SVG in page units (y down), for the draft shown while dragging.
function draftElement(shape, from, to, constrain, centre) {
  const height = state.doc.page.height;
  const y = (v) => height - v;
  let element;
  if (shape === 'rect' || shape === 'ellipse') {
    const [x0, y0, x1, y1] = dragBox(from, to, constrain, centre);
    element = document.createElementNS(SVG_NS, shape === 'rect' ? 'rect' : 'ellipse');
    const attributes = shape === 'rect'
      ? { x: x0, y: y(y1), width: x1 - x0, height: y1 - y0 }
      : { cx: (x0 + x1) / 2, cy: y((y0 + y1) / 2), rx: (x1 - x0) / 2, ry: (y1 - y0) / 2 };
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  } else if (shape === 'line') {
    const end = lineEnd(from, to, constrain);
    element = document.createElementNS(SVG_NS, 'line');
    for (const [key, value] of Object.entries({ x1: from[0], y1: y(from[1]), x2: end[0], y2: y(end[1]) })) element.setAttribute(key, value);
  } else {
    element = document.createElementNS(SVG_NS, 'polygon');
    element.setAttribute('points', vertices(shape, sides[shape], from, to).map(([px, py]) => `${px},${y(py)}`).join(' '));
  }
  return element;
}

function drawingTool(shape) {
  return {
    enter() { this.from = null; },
    exit() { $('#draft').replaceChildren(); this.from = null; },
    pointerDown(event) {
      if (event.button !== 0) return;
      this.from = eventPoint(event);
      this.screen = [event.clientX, event.clientY];
      this.latest = { to: this.from, shiftKey: event.shiftKey, altKey: event.altKey };
    },
    pointerMove(event) {
      if (!this.from) return;
      this.update({ to: eventPoint(event), shiftKey: event.shiftKey, altKey: event.altKey, far: this.far(event) });
    },
    far(event) { return Math.hypot(event.clientX - this.screen[0], event.clientY - this.screen[1]) >= MIN_DRAG_PIXELS; },
    update(input) {
      this.latest = { ...this.latest, ...input };
      const { to, shiftKey, altKey, far } = this.latest;
      $('#draft').replaceChildren(...(far ? [draftElement(shape, this.from, to, shiftKey, altKey)] : []));
    },
    keyDown(event) {
      if (this.from && (event.key === 'Shift' || event.key === 'Alt')) {
        this.update({ shiftKey: event.shiftKey, altKey: event.altKey });
        return true;
      }
      if (this.from && event.key === 'Escape') { this.exit(); return true; }
      return false;
    },
    keyUp(event) {
      if (this.from && (event.key === 'Shift' || event.key === 'Alt')) this.update({ shiftKey: event.shiftKey, altKey: event.altKey });
    },
    pointerUp(event) {
      if (!this.from) return;
      const { to, shiftKey, altKey } = { ...this.latest, to: eventPoint(event), shiftKey: event.shiftKey, altKey: event.altKey };
      const drawn = this.far(event);
      const from = this.from;
      $('#draft').replaceChildren();
      this.from = null;
      if (!drawn) return;
      const body = { shape, from, to, constrain: shiftKey, centre: altKey };
      if (shape === 'polygon' || shape === 'star') body.sides = sides[shape];
      command('/api/draw', body);
    },
  };
}

for (const shape of ['rect', 'ellipse', 'polygon', 'star', 'line']) defineMode(shape, drawingTool(shape));

// The eyedropper: the style of the object clicked goes to the selection and to new art.
defineMode('eyedropper', {
  pointerDown(event) {
    if (event.button !== 0) return;
    command('/api/eyedropper', { point: eventPoint(event), tolerance: tolerance() });
  },
});
