// Kelvo Studio: the document as the host's view 0 shows it, the Filter menu, and each filter's
// dialog drawn from the toolkit's item model. Every user action goes to the host, which runs the
// plug-in's notifier and preview; the answer carries the items that changed and the redrawn
// document. One action is in flight at a time; value changes waiting behind it coalesce.

const SVG_NS = 'http://www.w3.org/2000/svg';
const PICK_MODIFIER = 0x20;
const client = crypto.randomUUID();
document.documentElement.dataset.client = client;

const $ = (selector) => document.querySelector(selector);
const view = $('#view');
const dock = $('#dock');
const statusLine = $('#status');

const state = {
  filters: [],
  dialog: null,        // {serial, title, width, height, items: Map id -> item}
  elements: new Map(), // item id -> its element
  seq: 0,
  pending: [],         // actions not yet sent
  inFlight: false,
  armed: null,         // the pick button waiting for a click in the view
  documentToDraw: null,
  drawScheduled: false,
};

// ---- Talking to the host

async function request(method, path, body) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify({ client, ...body });
  }
  const response = await fetch(path, options);
  const text = await response.text();
  let json = {};
  try { json = text ? JSON.parse(text) : {}; } catch { json = { error: text.trim() }; }
  if (!response.ok) throw new Error(json.error || `${response.status} ${response.statusText}`);
  return json;
}

// Requests under way; the page is busy while any is (the status line says so).
let busyCount = 0;
function setBusy(busy) {
  busyCount = Math.max(0, busyCount + (busy ? 1 : -1));
  statusLine.textContent = busyCount > 0 ? 'Working…' : '';
  document.body.classList.toggle('busy', busyCount > 0);
}

// ---- The document view

function scheduleDraw(doc, { now = false } = {}) {
  if (!doc) return;
  state.documentToDraw = doc;
  if (now && !state.drawScheduled) {
    // A preview answered: drawn at once, so that the next frame shows it.
    drawDocument(doc);
    noteFrame();
    return;
  }
  if (state.drawScheduled) return;
  state.drawScheduled = true;
  requestAnimationFrame(() => {
    state.drawScheduled = false;
    drawDocument(state.documentToDraw);
    noteFrame();
  });
}

function drawDocument(doc) {
  state.doc = doc;
  const { page, view: v } = doc;
  const width = v.width / v.zoom;
  const height = v.height / v.zoom;
  // The exported SVG has y down from the page's top; artwork y grows upward.
  view.setAttribute('viewBox', `${v.left} ${page.height - v.top} ${width} ${height}`);
  for (const [id, dx] of [['#page', 0], ['#page-shadow', 3 / v.zoom]]) {
    const rect = $(id);
    rect.setAttribute('x', dx);
    rect.setAttribute('y', dx);
    rect.setAttribute('width', page.width);
    rect.setAttribute('height', page.height);
  }
  // The export's root element gives way to our own, which places the page in the view; its
  // content goes in as it is (parsing markup in place is the browser's fastest way in).
  const art = $('#art');
  art.setAttribute('width', page.width);
  art.setAttribute('height', page.height);
  art.setAttribute('viewBox', `0 0 ${page.width} ${page.height}`);
  const open = doc.svg.indexOf('>', doc.svg.indexOf('<svg'));
  const close = doc.svg.lastIndexOf('</svg>');
  art.innerHTML = open >= 0 && close > open ? doc.svg.slice(open + 1, close) : '';
  // Guides do not print, but the studio shows them.
  for (const guides of art.querySelectorAll('[data-kelvo-guides]')) {
    guides.removeAttribute('display');
    guides.classList.add('guides');
  }
  const selection = doc.selection || { count: 0, boxes: [] };
  $('#selection').replaceChildren(...selection.boxes.map(([left, top, right, bottom]) => {
    const rect = document.createElementNS(SVG_NS, 'rect');
    rect.setAttribute('x', left);
    rect.setAttribute('y', page.height - top);
    rect.setAttribute('width', Math.max(0, right - left));
    rect.setAttribute('height', Math.max(0, top - bottom));
    return rect;
  }));
  view.dataset.selected = String(selection.count);
  showLayers(doc.layers || []);
  view.dataset.revision = String(Number(view.dataset.revision || 0) + 1);
  view.dataset.zoom = String(v.zoom);
}

// Latency of each redrawn preview, for the benchmark: from the action sent to the end of the
// frame that shows the redrawn document. The newest 1,000 are kept.
const timings = [];
window.kelvoTimings = timings;
function noteFrame() {
  const timing = state.timing;
  state.timing = null;
  if (!timing) return;
  const drawn = performance.now();
  // The frame's rendering runs right after its animation callbacks: a message posted from one
  // arrives once the frame with the new drawing has been rendered.
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      timings.push({ ...timing, drawn, shown: performance.now() });
      if (timings.length > 1000) timings.shift();
    };
    channel.port2.postMessage(null);
  });
}

// The view pixel under a click, as the host's view 0 counts them (1000 × 800, y down).
function viewPixel(event) {
  const point = view.createSVGPoint();
  point.x = event.clientX;
  point.y = event.clientY;
  const user = point.matrixTransform(view.getScreenCTM().inverse());  // page units, y down
  const [left, top] = view.getAttribute('viewBox').split(' ').map(Number);
  const zoom = state.doc.view.zoom;
  return [Math.round((user.x - left) * zoom), Math.round((user.y - top) * zoom)];
}

// The artwork point under a view pixel, through view 0 as last drawn.
function artworkPoint([px, py]) {
  const v = state.doc.view;
  return [v.left + px / v.zoom, v.top - py / v.zoom];
}

// ---- Pointing in the view: a pick when a pick button waits; otherwise a click selects, a drag
// selects by rectangle, and the middle button (or a drag with Space held) pans.
let spaceHeld = false;
let gesture = null;
view.addEventListener('pointerdown', (event) => {
  if (!state.doc) return;
  if (state.armed !== null && state.dialog && event.button === 0) {
    const item = state.armed;
    disarm();
    enqueue({ kind: 'pick', item, point: viewPixel(event), modifiers: PICK_MODIFIER });
    return;
  }
  const pan = event.button === 1 || (event.button === 0 && spaceHeld);
  if (!pan && (event.button !== 0 || state.dialog)) return;
  event.preventDefault();
  view.setPointerCapture(event.pointerId);
  gesture = { pan, start: viewPixel(event), now: viewPixel(event), center: [...state.doc.view.center], shift: event.shiftKey };
  if (pan) view.classList.add('panning');
});
view.addEventListener('pointermove', (event) => {
  if (!gesture) return;
  gesture.now = viewPixel(event);
  const [x0, y0] = gesture.start;
  const [x1, y1] = gesture.now;
  if (gesture.pan) {
    const zoom = state.doc.view.zoom;
    changeView({ center: [gesture.center[0] - (x1 - x0) / zoom, gesture.center[1] + (y1 - y0) / zoom] });
    return;
  }
  if (Math.abs(x1 - x0) + Math.abs(y1 - y0) < 4) return;
  const [ax0, ay0] = artworkPoint(gesture.start);
  const [ax1, ay1] = artworkPoint(gesture.now);
  const marquee = $('#marquee');
  const height = state.doc.page.height;
  marquee.hidden = false;
  marquee.setAttribute('x', Math.min(ax0, ax1));
  marquee.setAttribute('y', height - Math.max(ay0, ay1));
  marquee.setAttribute('width', Math.abs(ax1 - ax0));
  marquee.setAttribute('height', Math.abs(ay1 - ay0));
});
view.addEventListener('pointerup', () => {
  if (!gesture) return;
  const done = gesture;
  gesture = null;
  view.classList.remove('panning');
  $('#marquee').hidden = true;
  if (done.pan) return;
  const [x0, y0] = done.start;
  const [x1, y1] = done.now;
  if (Math.abs(x1 - x0) + Math.abs(y1 - y0) < 4) {
    command('/api/select', { mode: 'point', point: artworkPoint(done.start), tolerance: 3 / state.doc.view.zoom, add: done.shift });
  } else {
    command('/api/select', { mode: 'rect', rect: [...artworkPoint(done.start), ...artworkPoint(done.now)], add: done.shift });
  }
});

// Zooming with the wheel keeps the point under the pointer where it is.
view.addEventListener('wheel', (event) => {
  if (!state.doc) return;
  event.preventDefault();
  const v = state.pendingView || state.doc.view;
  const factor = event.deltaY < 0 ? 1.25 : 0.8;
  const zoom = Math.min(64, Math.max(1 / 32, v.zoom * factor));
  const [px, py] = viewPixel(event);
  const left = v.center[0] - 500 / v.zoom;
  const top = v.center[1] + 400 / v.zoom;
  const at = [left + px / v.zoom, top - py / v.zoom];
  const center = [at[0] + (v.center[0] - at[0]) * (v.zoom / zoom), at[1] + (v.center[1] - at[1]) * (v.zoom / zoom)];
  changeView({ zoom, center });
}, { passive: false });

// View changes coalesce: one request in flight, the newest waiting.
function changeView(change) {
  const base = state.pendingView || state.doc.view;
  state.pendingView = { ...base, ...change };
  if (state.viewInFlight) return;
  const send = async () => {
    const next = state.pendingView;
    state.pendingView = null;
    state.viewInFlight = true;
    setBusy(true);
    try {
      const answer = await request('POST', '/api/view', next.fit ? { fit: next.fit } : { zoom: next.zoom, center: next.center });
      scheduleDraw(answer.document);
    } catch (error) {
      showMessages([{ kind: 'error', text: error.message }]);
    } finally {
      state.viewInFlight = false;
      setBusy(false);
      if (state.pendingView) send();
    }
  };
  send();
}

// A command of the studio's own: its answer is the state, or a refusal with its reason.
async function command(path, body = {}) {
  setBusy(true);
  try {
    const answer = await request('POST', path, body);
    if (answer.refused) showMessages([{ kind: 'alert', text: answer.refused }]);
    applyState(answer);
    return answer;
  } catch (error) {
    showMessages([{ kind: 'error', text: error.message }]);
    return null;
  } finally {
    setBusy(false);
  }
}

function arm(id) {
  disarm();
  state.armed = id;
  state.elements.get(id)?.classList.add('armed');
  view.classList.add('picking');
  statusLine.textContent = 'Click in the document to pick a point (Escape: stop)';
}

function disarm() {
  if (state.armed !== null) state.elements.get(state.armed)?.classList.remove('armed');
  state.armed = null;
  view.classList.remove('picking');
  statusLine.textContent = '';
}

// ---- Messages (the error dialog and the host's alerts)

function showMessages(messages) {
  for (const message of messages || []) {
    const box = document.createElement('div');
    box.className = `message ${message.kind}`;
    const text = message.kind === 'error' && message.title
      ? `${message.title}: ${message.text} (${message.code})` : message.text;
    box.append(document.createTextNode(text));
    if (message.download) {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([message.download.text], { type: 'image/svg+xml' }));
      link.download = message.download.name;
      link.textContent = message.download.label;
      box.append(document.createElement('br'), link);
    }
    const close = document.createElement('button');
    close.className = 'close';
    close.textContent = '×';
    close.title = 'Dismiss';
    close.addEventListener('click', () => box.remove());
    box.append(close);
    $('#messages').append(box);
    while ($('#messages').children.length > 5) $('#messages').firstElementChild.remove();
  }
}

// ---- Dialogs drawn from the item model

const PAGE_ICON = '<svg viewBox="0 0 14 14"><path d="M3 1.5h5.5L11 4v8.5H3z" fill="#fff" stroke="#444"/><path d="M8.5 1.5V4H11" fill="none" stroke="#444"/><path d="M5 7h4M5 9h4" stroke="#2f6fdb"/></svg>';
const PICK_ICON = '<svg viewBox="0 0 14 14"><circle cx="7" cy="7" r="4" fill="none" stroke="#333"/><path d="M7 0.5v4M7 9.5v4M0.5 7h4M9.5 7h4" stroke="#333"/><circle cx="7" cy="7" r="1" fill="#c62828"/></svg>';

function place(element, item) {
  const [left, top, right, bottom] = item.bounds;
  Object.assign(element.style, {
    left: `${left}px`, top: `${top}px`, width: `${right - left}px`, height: `${bottom - top}px`,
  });
}

function decimalsOf(item) { return item.decimals > 0 ? item.decimals : 0; }

function formatValue(item, value) {
  return Number(value).toFixed(decimalsOf(item));
}

// A step of the spin edit: one unit, or a tenth for boxes whose whole range is small.
function stepOf(item) {
  const range = (item.max ?? 1e9) - (item.min ?? -1e9);
  return item.decimals > 0 && range <= 10 ? Math.max(0.1, 10 ** -item.decimals) : 1;
}

function clampValue(item, value) {
  if (item.min !== undefined) value = Math.max(value, item.min);
  if (item.max !== undefined) value = Math.min(value, item.max);
  return item.decimals > 0 ? Number(value.toFixed(item.decimals)) : Math.trunc(value);
}

function buildItem(item) {
  let element;
  switch (item.type) {
    case 'text':
      element = document.createElement('div');
      element.className = 'item text';
      break;
    case 'frame':
      element = document.createElement('div');
      element.className = 'item frame';
      break;
    case 'button':
      element = document.createElement('button');
      element.type = 'button';
      element.className = 'item button';
      element.addEventListener('click', () => pressButton(item.id));
      break;
    case 'picture':
      element = document.createElement('button');
      element.type = 'button';
      element.className = 'item button picture';
      element.addEventListener('click', () => {
        const current = state.dialog.items.get(item.id);
        if (current.pick) {
          // A plain click reaches the tracker (no pick bit); the button then waits for a point.
          enqueue({ kind: 'click', item: item.id, modifiers: 0 });
          arm(item.id);
        } else {
          enqueue({ kind: 'click', item: item.id });
        }
      });
      break;
    case 'check': {
      element = document.createElement('label');
      element.className = 'item check';
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.addEventListener('change', () => enqueue({ kind: box.checked ? 'check' : 'uncheck', item: item.id }));
      element.append(box, document.createElement('span'));
      break;
    }
    case 'spin': {
      element = document.createElement('div');
      element.className = 'item spin';
      const field = document.createElement('input');
      field.type = 'text';
      field.inputMode = 'decimal';
      field.spellcheck = false;
      const steps = document.createElement('div');
      steps.className = 'steps';
      const up = document.createElement('button');
      up.type = 'button';
      up.tabIndex = -1;
      up.textContent = '▲';
      up.setAttribute('aria-label', 'Step up');
      const down = document.createElement('button');
      down.type = 'button';
      down.tabIndex = -1;
      down.textContent = '▼';
      down.setAttribute('aria-label', 'Step down');
      steps.append(up, down);
      element.append(field, steps);
      const commit = () => {
        if (!state.dialog) return;  // the dialog closed (its fields blur as they go)
        const current = state.dialog.items.get(item.id);
        const text = field.value.trim();
        if (text === '' || !Number.isFinite(Number(text))) {
          field.value = current.shown;  // not a number: the box keeps its value
          return;
        }
        if (text === current.shown) return;
        field.classList.add('pending');
        enqueue({ kind: 'set', item: item.id, value: text });
      };
      field.addEventListener('change', commit);
      field.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') { event.preventDefault(); event.stopPropagation(); commit(); }
        if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
          event.preventDefault();
          step(item.id, event.key === 'ArrowUp' ? 1 : -1);
        }
        if (event.key === 'Escape') {
          field.value = state.dialog.items.get(item.id).shown;
          field.blur();
          event.stopPropagation();
        }
      });
      for (const [button, direction] of [[up, 1], [down, -1]]) holdToRepeat(button, () => step(item.id, direction));
      break;
    }
    case 'popup': {
      element = document.createElement('select');
      element.className = 'item popup';
      element.addEventListener('change', () => enqueue({ kind: 'choose', item: item.id, value: String(element.selectedIndex) }));
      break;
    }
    default:
      element = document.createElement('div');
      element.className = 'item';
  }
  element.dataset.item = String(item.id);
  element.dataset.type = item.type;
  return element;
}

// Steps a spin edit from the value it shows (a step held down keeps stepping; the steps
// coalesce into the newest value while a preview is being drawn).
function step(id, direction) {
  const item = state.dialog?.items.get(id);
  if (!item || !item.enabled) return;
  const element = state.elements.get(id);
  const field = element.querySelector('input');
  const shown = Number(field.value);
  const start = Number.isFinite(shown) ? shown : Number(item.value);
  const value = clampValue(item, start + direction * stepOf(item));
  field.value = formatValue(item, value);
  field.classList.add('pending');
  enqueue({ kind: 'set', item: id, value: formatValue(item, value) });
}

function holdToRepeat(button, action) {
  let timer = null;
  const stop = () => { clearTimeout(timer); clearInterval(timer); timer = null; };
  button.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    action();
    stop();
    timer = setTimeout(() => { timer = setInterval(action, 60); }, 350);
  });
  for (const name of ['pointerup', 'pointerleave', 'pointercancel']) button.addEventListener(name, stop);
}

function updateItem(item) {
  const element = state.elements.get(item.id);
  if (!element) return;
  state.dialog.items.set(item.id, item);
  place(element, item);
  element.hidden = !item.visible;
  // Item 1 confirms the dialog even when the plug-in disabled it; the page shows that state.
  const inert = !item.enabled && item.id !== 1;
  element.classList.toggle('disabled', !item.enabled);
  element.setAttribute('aria-disabled', String(!item.enabled));
  const waiting = state.pending.some((action) => action.item === item.id);
  switch (item.type) {
    case 'text':
      element.textContent = item.text;
      element.classList.toggle('caption', item.font === 5);
      break;
    case 'button':
      element.textContent = item.text;
      element.disabled = inert;
      element.classList.toggle('default', item.id === 1);
      element.classList.toggle('plugin-disabled', item.id === 1 && !item.enabled);
      if (item.id === 1 && !item.enabled) element.title = 'The filter disabled this button; it still confirms the dialog.';
      break;
    case 'picture':
      element.innerHTML = item.pick ? PICK_ICON : PAGE_ICON;
      element.classList.toggle('pick', item.pick);
      element.classList.toggle('page-button', !item.pick);
      element.title = item.pick ? 'Pick a point in the document' : 'Show this page';
      element.disabled = inert;
      if (state.armed === item.id && inert) disarm();
      break;
    case 'check': {
      const box = element.querySelector('input');
      if (!waiting) box.checked = Boolean(item.value);
      box.disabled = inert;
      element.querySelector('span').textContent = item.text;
      break;
    }
    case 'spin': {
      const field = element.querySelector('input');
      if (!waiting) {
        field.value = item.shown;
        field.classList.remove('pending');
      }
      field.disabled = inert;
      field.setAttribute('aria-valuemin', item.min ?? '');
      field.setAttribute('aria-valuemax', item.max ?? '');
      for (const button of element.querySelectorAll('button')) button.disabled = inert;
      break;
    }
    case 'popup': {
      const texts = item.entries.join('\n');
      if (element.dataset.entries !== texts) {
        element.replaceChildren(...item.entries.map((text, index) => {
          const option = document.createElement('option');
          option.value = String(index);
          option.textContent = text;
          return option;
        }));
        element.dataset.entries = texts;
      }
      if (!waiting) element.selectedIndex = item.selected;
      element.disabled = inert;
      break;
    }
    default:
      break;
  }
}

function buildDialog(dialog, container, { about = false } = {}) {
  const box = document.createElement('div');
  box.className = 'dialog';
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', dialog.title);
  box.dataset.serial = dialog.serial;
  const title = document.createElement('div');
  title.className = 'dialog-title';
  const name = document.createElement('span');
  name.className = 'dialog-name';
  name.textContent = dialog.title;
  title.append(name);
  const body = document.createElement('div');
  body.className = 'dialog-body';
  body.style.width = `${dialog.width}px`;
  body.style.height = `${dialog.height}px`;
  box.append(title, body);
  container.replaceChildren(box);
  return { box, body, about };
}

function showDialog(dialog) {
  disarm();
  state.dialog = { ...dialog, items: new Map(dialog.items.map((item) => [item.id, item])) };
  state.elements = new Map();
  const { box, body } = buildDialog(dialog, dock);
  const more = document.createElement('button');
  more.type = 'button';
  more.className = 'variations-button';
  more.textContent = 'Variations…';
  more.title = 'A sheet of this dialog\'s settings under other seeds, or with Tumble';
  more.addEventListener('click', () => showVariations('seeds'));
  box.querySelector('.dialog-title').append(more);
  // Frames first, so the items inside them stay on top and clickable.
  const ordered = [...dialog.items].sort((a, b) => (a.type === 'frame' ? 0 : 1) - (b.type === 'frame' ? 0 : 1));
  for (const item of ordered) {
    const element = buildItem(item);
    state.elements.set(item.id, element);
    body.append(element);
    updateItem(item);
  }
  dock.classList.add('open');
  setMenusEnabled(false);
}

function closeDialog() {
  disarm();
  state.dialog = null;
  state.elements = new Map();
  state.pending = [];
  dock.replaceChildren();
  dock.classList.remove('open');
  setMenusEnabled(true);
}

function setMenusEnabled(enabled) {
  for (const button of document.querySelectorAll('#filter-menu .menu-title, #about-menu .menu-title, #file-menu .menu-title, #edit-menu .menu-title')) {
    button.disabled = !enabled;
  }
}

function pressButton(id) {
  if (id === 1) enqueue({ kind: 'ok' });
  else if (id === 2) enqueue({ kind: 'cancel' });
  else enqueue({ kind: 'click', item: id });
}

// ---- Actions: one in flight; value changes to the same item waiting behind it coalesce.

function enqueue(action) {
  if (!state.dialog) return;
  const last = state.pending[state.pending.length - 1];
  if (last && (action.kind === 'set' || action.kind === 'choose') && last.kind === action.kind && last.item === action.item) {
    state.pending[state.pending.length - 1] = action;
  } else {
    state.pending.push(action);
  }
  pump();
}

async function pump() {
  if (state.inFlight || state.pending.length === 0 || !state.dialog) return;
  state.inFlight = true;
  setBusy(true);
  const action = state.pending.shift();
  const sent = { ...action, seq: ++state.seq, dialog: state.dialog.serial };
  try {
    const started = performance.now();
    const answer = await request('POST', '/api/action', sent);
    if (answer.document && answer.timing) state.timing = { started, answered: performance.now(), host: answer.timing };
    applyAnswer(answer, sent);
  } catch (error) {
    showMessages([{ kind: 'error', text: `The host did not answer: ${error.message}` }]);
  } finally {
    state.inFlight = false;
    setBusy(false);
    if (state.dialog) pump();
  }
}

function applyAnswer(answer, sent) {
  if (answer.refused) showMessages([{ kind: 'alert', text: answer.refused }]);
  showMessages(answer.messages);
  if (state.dialog) {
    for (const item of answer.items || []) updateItem(item);
    // The item acted on shows the host's value, also when the host refused the change or
    // left the value as it was.
    const target = state.dialog.items.get(sent.item);
    if (target && !(answer.items || []).some((item) => item.id === sent.item)) updateItem(target);
  }
  if (answer.ended) {
    closeDialog();
    if (answer.state) applyState(answer.state);
    else scheduleDraw(answer.document);
    return;
  }
  scheduleDraw(answer.document, { now: state.pending.length === 0 });
}

function applyState(snapshot) {
  state.filters = snapshot.filters || state.filters;
  if (snapshot.studio) state.studio = snapshot.studio;
  buildMenus();
  showStudio();
  scheduleDraw(snapshot.document);
  showMessages(snapshot.messages);
  if (snapshot.dialog) {
    state.seq = Math.max(state.seq, snapshot.seq || 0);
    showDialog(snapshot.dialog);
  } else if (state.dialog) {
    closeDialog();
  }
}

// ---- Variations: thumbnails drawn off the document; choosing one adopts it in the dialog.

async function showVariations(mode) {
  if (!state.dialog || state.inFlight) return;
  const layer = $('#modal-layer');
  const sheet = document.createElement('div');
  sheet.className = 'dialog sheet';
  sheet.innerHTML = `<div class="dialog-title">Variations <span class="modes">
      <label><input type="radio" name="mode" value="seeds"> other seeds</label>
      <label><input type="radio" name="mode" value="tumbles"> Tumbles</label></span>
      <button type="button" class="button close-sheet">Close</button></div>
    <div class="thumbnails"><p class="waiting">Drawing 12 variations…</p></div>`;
  sheet.querySelector(`input[value="${mode}"]`).checked = true;
  layer.replaceChildren(sheet);
  layer.hidden = false;
  const close = () => { layer.hidden = true; layer.replaceChildren(); };
  sheet.querySelector('.close-sheet').addEventListener('click', close);
  layer.onkeydown = (event) => { if (event.key === 'Escape') close(); };
  for (const radio of sheet.querySelectorAll('input[name="mode"]')) radio.addEventListener('change', () => showVariations(radio.value));
  setBusy(true);
  try {
    const answer = await request('POST', '/api/variations', { count: 12, mode });
    if (answer.refused) { close(); return showMessages([{ kind: 'alert', text: answer.refused }]); }
    const grid = sheet.querySelector('.thumbnails');
    grid.replaceChildren(...answer.variations.map((variation) => {
      const card = document.createElement('button');
      card.type = 'button';
      card.className = 'thumbnail';
      card.dataset.seed = variation.seed;
      card.drawing = variation.svg;  // what the run drew, as its SVG
      if (variation.svg) {
        const image = document.createElement('img');
        image.src = URL.createObjectURL(new Blob([variation.svg], { type: 'image/svg+xml' }));
        image.alt = `Variation with seed ${variation.seed}`;
        card.append(image);
      } else {
        card.append(document.createTextNode('(failed)'));
      }
      const caption = document.createElement('span');
      caption.textContent = variation.tumbles ? `seed ${variation.seed}, Tumble × ${variation.tumbles}` : `seed ${variation.seed}`;
      card.append(caption);
      card.addEventListener('click', async () => {
        close();
        setBusy(true);
        try {
          const adopted = await request('POST', '/api/adopt', { seed: variation.seed, tumbles: variation.tumbles });
          if (adopted.refused) showMessages([{ kind: 'alert', text: adopted.refused }]);
          state.seq = 0;
          applyState(adopted);
        } finally {
          setBusy(false);
        }
      });
      return card;
    }));
    sheet.dataset.ready = 'true';
  } catch (error) {
    showMessages([{ kind: 'error', text: `No variations: ${error.message}` }]);
    close();
  } finally {
    setBusy(false);
  }
}

// ---- Menus

function buildMenus() {
  const filters = $('#filter-menu .menu-items');
  const abouts = $('#about-menu .menu-items');
  filters.replaceChildren();
  abouts.replaceChildren();
  if (state.studio?.repeat) {
    const repeat = document.createElement('button');
    repeat.setAttribute('role', 'menuitem');
    repeat.dataset.command = 'repeat';
    repeat.textContent = `Repeat ${state.studio.repeat.replace(/\.\.\.$|…$/, '')}`;
    repeat.addEventListener('click', () => { closeMenus(); command('/api/repeat'); });
    const copy = document.createElement('button');
    copy.setAttribute('role', 'menuitem');
    copy.dataset.command = 'command-line';
    copy.textContent = 'Copy as command line';
    copy.addEventListener('click', () => { closeMenus(); copyCommandLine(); });
    filters.append(repeat, copy);
  }
  for (const filter of state.filters) {
    const command = document.createElement('button');
    command.setAttribute('role', 'menuitem');
    command.dataset.filter = filter.name;
    command.textContent = `${filter.category} › ${filter.title}`;
    command.addEventListener('click', () => { closeMenus(); openFilter(filter.name); });
    filters.append(command);
    const about = document.createElement('button');
    about.setAttribute('role', 'menuitem');
    about.dataset.filter = filter.name;
    about.textContent = `About ${filter.title.replace(/\.\.\.$|…$/, '')}`;
    about.addEventListener('click', () => { closeMenus(); showAbout(filter.name); });
    abouts.append(about);
  }
}

// The `kelvo run` command that makes the last command's result, to the clipboard and on screen;
// when it starts from a drawing edited here, that drawing comes as a download beside it.
async function copyCommandLine() {
  try {
    const answer = await request('GET', '/api/command-line');
    if (answer.refused) return showMessages([{ kind: 'alert', text: answer.refused }]);
    document.documentElement.dataset.commandLine = answer.command;
    await navigator.clipboard?.writeText(answer.command).catch(() => {});
    const note = { kind: 'note', text: `Copied: ${answer.command}` };
    if (answer.before) note.download = { name: 'before.svg', text: answer.before, label: 'before.svg (the drawing it starts from)' };
    showMessages([note]);
  } catch (error) {
    showMessages([{ kind: 'error', text: error.message }]);
  }
}

const EYE_ICON = '<svg viewBox="0 0 16 16" width="14" height="14"><path d="M1 8c2-3.5 4.5-5 7-5s5 1.5 7 5c-2 3.5-4.5 5-7 5S3 11.5 1 8z" fill="none" stroke="#333"/><circle cx="8" cy="8" r="2.3" fill="#333"/></svg>';
const LOCK_ICON = '<svg viewBox="0 0 16 16" width="14" height="14"><rect x="3" y="7" width="10" height="7" rx="1" fill="#333"/><path d="M5 7V5a3 3 0 0 1 6 0v2" fill="none" stroke="#333" stroke-width="1.5"/></svg>';

// The layers, top first: visibility, lock, and the current layer (where new art goes).
function showLayers(layers) {
  const list = $('#layers ol');
  list.replaceChildren(...layers.map((layer, index) => ({ layer, index })).reverse().map(({ layer, index }) => {
    const row = document.createElement('li');
    row.dataset.layer = String(index);
    row.classList.toggle('current', layer.current);
    const toggle = (icon, on, change, title) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.innerHTML = icon;
      button.classList.toggle('off', !on);
      button.title = title;
      button.addEventListener('click', (event) => { event.stopPropagation(); command('/api/layer', { index, ...change }); });
      return button;
    };
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = layer.name;
    row.append(toggle(EYE_ICON, layer.visible, { visible: !layer.visible }, layer.visible ? 'Hide this layer' : 'Show this layer'),
               toggle(LOCK_ICON, layer.locked, { locked: !layer.locked }, layer.locked ? 'Unlock this layer' : 'Lock this layer'),
               name);
    row.addEventListener('click', () => command('/api/layer', { index, current: true }));
    return row;
  }));
}
$('#add-layer').addEventListener('click', () => command('/api/layer', { add: true }));

// The toolbar shows the studio's seed, file and current style.
function showStudio() {
  const studio = state.studio;
  if (!studio) return;
  if (document.activeElement !== $('#seed')) $('#seed').value = studio.seed;
  $('#file-name').textContent = studio.file || '';
  $('#file-menu [data-command="save"]').disabled = !studio.file;
  for (const [key, label] of [['undo', 'Undo'], ['redo', 'Redo']]) {
    const button = $(`#edit-menu [data-command="${key}"]`);
    button.disabled = studio[key] === null || studio[key] === undefined;
    button.firstChild.textContent = studio[key] ? `${label} ${studio[key]} ` : `${label} `;
  }
}

const studioCommands = {
  'new': () => newDocumentForm(),
  'open': () => $('#open-file').click(),
  'save': () => command('/api/save'),
  'fit-page-to-art': async () => {
    const answer = await command('/api/fit-page', { margin: Math.max(0, Number($('#fit-margin').value) || 0) });
    if (answer && !answer.refused) changeView({ fit: 'page' });
  },
  'undo': () => command('/api/undo'),
  'redo': () => command('/api/redo'),
  'select-all': () => command('/api/select', { mode: 'all' }),
  'select-none': () => command('/api/select', { mode: 'none' }),
  'fit-page': () => changeView({ fit: 'page' }),
  'fit-art': () => changeView({ fit: 'art' }),
  'actual-size': () => changeView({ zoom: 1 }),
  'zoom-in': () => changeView({ zoom: Math.min(64, (state.pendingView || state.doc.view).zoom * 1.25) }),
  'zoom-out': () => changeView({ zoom: Math.max(1 / 32, (state.pendingView || state.doc.view).zoom * 0.8) }),
};
for (const button of document.querySelectorAll('[data-command]')) {
  const run = studioCommands[button.dataset.command];
  if (run) button.addEventListener('click', () => { closeMenus(); run(); });
}

$('#open-file').addEventListener('change', async () => {
  const file = $('#open-file').files[0];
  $('#open-file').value = '';
  if (!file) return;
  try {
    const response = await fetch(`/api/open-document?name=${encodeURIComponent(file.name)}`, { method: 'POST', body: await file.text() });
    const answer = await response.json();
    if (!response.ok) throw new Error(answer.error || response.statusText);
    if (answer.refused) showMessages([{ kind: 'alert', text: answer.refused }]);
    applyState(answer);
    changeView({ fit: 'page' });
  } catch (error) {
    showMessages([{ kind: 'error', text: `The drawing did not open: ${error.message}` }]);
  }
});

function newDocumentForm() {
  const layer = $('#modal-layer');
  const form = $('#new-document').content.firstElementChild.cloneNode(true);
  layer.replaceChildren(form);
  layer.hidden = false;
  const close = () => { layer.hidden = true; layer.replaceChildren(); };
  form.page.addEventListener('change', () => { form.querySelector('.custom').hidden = form.page.value !== 'custom'; });
  form.querySelector('button[value="cancel"]').addEventListener('click', close);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const page = form.page.value === 'custom' ? form.custom.value : form.page.value;
    close();
    const answer = await command('/api/new', { page, colourModel: form.colourModel.value });
    if (answer && !answer.refused) changeView({ fit: 'page' });
  });
  layer.onkeydown = (event) => { if (event.key === 'Escape') close(); };
  form.page.focus();
}

function styleChanged() {
  command('/api/style', {
    fill: $('#style-fill-none').checked ? 'none' : $('#style-fill').value,
    stroke: $('#style-stroke-none').checked ? 'none' : $('#style-stroke').value,
    strokeWidth: Number($('#style-width').value) || 0,
  });
}
for (const id of ['#style-fill', '#style-fill-none', '#style-stroke', '#style-stroke-none', '#style-width']) {
  $(id).addEventListener('change', styleChanged);
}
$('#seed').addEventListener('change', () => command('/api/seed', { seed: $('#seed').value.trim() }));
$('#seed').addEventListener('keydown', (event) => { if (event.key === 'Enter') $('#seed').blur(); });

function closeMenus() {
  for (const menu of document.querySelectorAll('.menu.open')) menu.classList.remove('open');
}

for (const menu of document.querySelectorAll('.menu')) {
  menu.querySelector('.menu-title').addEventListener('click', (event) => {
    event.stopPropagation();
    const open = menu.classList.contains('open');
    closeMenus();
    if (!open) menu.classList.add('open');
  });
}
document.addEventListener('click', (event) => {
  if (!event.target.closest('.menu-items .menu-field')) closeMenus();
});

$('#png-dpi').addEventListener('input', () => {
  const link = $('#export-menu a[data-format="png"]');
  const dpi = Math.min(2400, Math.max(1, Number($('#png-dpi').value) || 72));
  link.href = `/api/export?format=png&dpi=${dpi}`;
});

async function openFilter(name) {
  if (state.dialog) return;
  setBusy(true);
  try {
    state.seq = 0;
    applyState(await request('POST', '/api/open', { filter: name }));
  } catch (error) {
    showMessages([{ kind: 'error', text: `The filter did not open: ${error.message}` }]);
  } finally {
    setBusy(false);
  }
}

async function showAbout(name) {
  try {
    const answer = await request('POST', '/api/about', { filter: name });
    showMessages(answer.messages);
    if (!answer.about) return;
    const layer = $('#modal-layer');
    const { box, body } = buildDialog(answer.about, layer, { about: true });
    box.classList.add('about');
    const close = () => { layer.hidden = true; layer.replaceChildren(); };
    for (const item of answer.about.items) {
      let element;
      if (item.type === 'button') {  // the About dialog's only button closes it
        element = document.createElement('button');
        element.type = 'button';
        element.className = 'item button default';
        element.textContent = item.text || 'OK';
        element.addEventListener('click', close);
      } else {
        element = buildItem(item);
      }
      place(element, item);
      element.hidden = !item.visible;
      if (item.type === 'text') {
        element.textContent = item.text;
        element.classList.toggle('caption', item.font === 5);
      }
      body.append(element);
    }
    layer.hidden = false;
    layer.querySelector('button')?.focus();
    layer.onkeydown = (event) => { if (event.key === 'Escape' || event.key === 'Enter') close(); };
  } catch (error) {
    showMessages([{ kind: 'error', text: error.message }]);
  }
}

// ---- Keys: Enter is OK, Escape is Cancel (or stops a pick)

document.addEventListener('keydown', (event) => {
  if (!$('#modal-layer').hidden) return;
  const typing = event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement;
  if (!typing && state.doc) {
    const key = event.key;
    const ctrl = event.ctrlKey || event.metaKey;
    const shortcuts = { '0': 'fit-page', '9': 'fit-art', '1': 'actual-size', '+': 'zoom-in', '=': 'zoom-in', '-': 'zoom-out' };
    if (!ctrl && shortcuts[key]) { event.preventDefault(); studioCommands[shortcuts[key]](); return; }
    if (ctrl && key.toLowerCase() === 'z' && !state.dialog) {
      event.preventDefault();
      studioCommands[event.shiftKey ? 'redo' : 'undo']();
      return;
    }
    if (ctrl && key.toLowerCase() === 'a' && !state.dialog) {
      event.preventDefault();
      studioCommands[event.shiftKey ? 'select-none' : 'select-all']();
      return;
    }
    if (key === ' ') { spaceHeld = true; view.classList.add('space'); event.preventDefault(); return; }
  }
  if (!state.dialog) return;
  if (event.key === 'Escape') {
    event.preventDefault();
    if (state.armed !== null) disarm();
    else enqueue({ kind: 'cancel' });
  } else if (event.key === 'Enter') {
    const target = event.target;
    if (target instanceof HTMLButtonElement || target instanceof HTMLSelectElement) return;
    event.preventDefault();
    enqueue({ kind: 'ok' });
  }
});

document.addEventListener('keyup', (event) => {
  if (event.key === ' ') { spaceHeld = false; view.classList.remove('space'); }
});

// ---- The page's life: a heartbeat while open; leaving cancels an open dialog.

setInterval(() => { request('POST', '/api/heartbeat', {}).catch(() => {}); }, 1000);
window.addEventListener('pagehide', () => {
  navigator.sendBeacon('/api/leave', JSON.stringify({ client }));
});

(async () => {
  try {
    applyState(await request('GET', `/api/state?client=${encodeURIComponent(client)}`));
  } catch (error) {
    showMessages([{ kind: 'error', text: `The studio did not answer: ${error.message}` }]);
  }
})();
