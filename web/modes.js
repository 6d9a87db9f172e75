// Input in the view: one dispatcher routes pointer and key events to the current mode, a small
// state object with enter/exit and pointer/key handlers. A tool is a mode; so are the gestures a
// tool starts (marquee, move, scale, rotate), panning, a dialog's pick, and the dialog itself.
import { $, MAX_ZOOM, MIN_ZOOM, changeView, constant, state } from './state.js';
import { view, viewPixel } from './view.js';

const modes = new Map();
let current = null;
let currentName = '';
let tool = 'select';
const toolListeners = [];

export function defineMode(name, mode) { modes.set(name, mode); }

// Leaves the current mode and enters another; `options` go to its enter().
export function enterMode(name, options = {}) {
  const next = modes.get(name);
  if (!next) throw new Error(`no mode ${name}`);
  current?.exit?.();
  current = next;
  currentName = name;
  view.dataset.mode = name;
  current.enter?.(options);
}

export const modeName = () => currentName;
export const toolName = () => tool;
export function onTool(listener) { toolListeners.push(listener); }

// The tool the user chose; it is the mode whenever no dialog or gesture holds the view.
export function chooseTool(name) {
  if (!modes.has(name)) return;
  tool = name;
  if (!state.dialog) enterMode(name);
  for (const listener of toolListeners) listener(name);
}

// Back to the chosen tool (or to the dialog while one is open).
export function endGesture() { enterMode(state.dialog ? 'dialog' : tool); }

// ---- Panning: the middle button, or a drag with Space held, in any mode.
let spaceHeld = false;

defineMode('pan', {
  enter({ event, returnTo }) {
    this.returnTo = returnTo;
    this.start = viewPixel(event);
    this.center = [...state.doc.view.center];
    view.classList.add('panning');
  },
  exit() { view.classList.remove('panning'); },
  pointerMove(event) {
    const [x0, y0] = this.start;
    const [x1, y1] = viewPixel(event);
    const zoom = state.doc.view.zoom;
    changeView({ center: [this.center[0] - (x1 - x0) / zoom, this.center[1] + (y1 - y0) / zoom] });
  },
  pointerUp() { enterMode(this.returnTo); },
});

// ---- A dialog is open: the view only pans, zooms and (through a pick button) picks a point.
// Enter is OK, Escape is Cancel; other shortcuts wait until the dialog ends.
const VIEW_KEYS = new Set(['0', '9', '1', '+', '=', '-']);
defineMode('dialog', {
  enter({ ok, cancel } = {}) {
    if (ok) this.ok = ok;
    if (cancel) this.cancel = cancel;
  },
  keyDown(event) {
    if (event.key === 'Escape') {
      event.preventDefault();
      this.cancel();
      return true;
    }
    if (event.key === 'Enter') {
      const target = event.target;
      if (target instanceof HTMLButtonElement || target instanceof HTMLSelectElement) return true;
      event.preventDefault();
      this.ok();
      return true;
    }
    return !VIEW_KEYS.has(event.key) || event.ctrlKey || event.metaKey;
  },
});

// A pick button waits for a click in the view; Escape stops waiting.
defineMode('pick', {
  enter({ item, element, done }) {
    this.done = done;
    this.element = element;
    state.armed = item;
    element?.classList.add('armed');
    view.classList.add('picking');
    $('#status').textContent = 'Click in the document to pick a point (Escape: stop)';
  },
  exit() {
    this.element?.classList.remove('armed');
    state.armed = null;
    view.classList.remove('picking');
    $('#status').textContent = '';
  },
  pointerDown(event) {
    if (event.button !== 0) return;
    const done = this.done;
    const pixel = viewPixel(event);
    enterMode('dialog');
    done(pixel, constant('pickModifier'));
  },
  keyDown(event) {
    if (event.key === 'Escape') {
      event.preventDefault();
      enterMode('dialog');
      return true;
    }
    return modes.get('dialog').keyDown(event);
  },
});

// ---- The dispatcher

view.addEventListener('pointerdown', (event) => {
  if (!state.doc || !current) return;
  const pan = event.button === 1 || (event.button === 0 && spaceHeld);
  if (pan && currentName !== 'pick') {
    event.preventDefault();
    view.setPointerCapture(event.pointerId);
    enterMode('pan', { event, returnTo: currentName });
    return;
  }
  if (!current.pointerDown) return;
  if (event.button === 0) {
    event.preventDefault();
    view.setPointerCapture(event.pointerId);
  }
  current.pointerDown(event);
});
for (const [type, handler] of [['pointermove', 'pointerMove'], ['pointerup', 'pointerUp'], ['pointercancel', 'pointerUp'],
  ['dblclick', 'doubleClick']]) {
  view.addEventListener(type, (event) => { if (state.doc) current?.[handler]?.(event); });
}

// Zooming with the wheel keeps the point under the pointer where it is.
view.addEventListener('wheel', (event) => {
  if (!state.doc) return;
  event.preventDefault();
  const v = state.pendingView || state.doc.view;
  const factor = event.deltaY < 0 ? 1.25 : 0.8;
  const zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, v.zoom * factor));
  const [px, py] = viewPixel(event);
  const left = v.center[0] - constant('viewWidth') / 2 / v.zoom;
  const top = v.center[1] + constant('viewHeight') / 2 / v.zoom;
  const at = [left + px / v.zoom, top - py / v.zoom];
  const center = [at[0] + (v.center[0] - at[0]) * (v.zoom / zoom), at[1] + (v.center[1] - at[1]) * (v.zoom / zoom)];
  changeView({ zoom, center });
}, { passive: false });

// Keys go to the current mode first, then to the page's shortcuts (`shortcut` returns whether
// it took the key). Nothing reaches them while a form or sheet is open over the page.
let shortcut = () => false;
export function onShortcut(handler) { shortcut = handler; }

const isTyping = (target) => target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
  target instanceof HTMLTextAreaElement;

document.addEventListener('keydown', (event) => {
  if (!$('#modal-layer').hidden || !state.doc) return;
  const typing = isTyping(event.target);
  if (current?.keyDown?.(event, typing)) return;
  if (typing) return;
  if (event.key === ' ') {
    spaceHeld = true;
    view.classList.add('space');
    event.preventDefault();
    return;
  }
  if (shortcut(event)) event.preventDefault();
});
document.addEventListener('keyup', (event) => {
  if (event.key === ' ') { spaceHeld = false; view.classList.remove('space'); }
  current?.keyUp?.(event);
});
