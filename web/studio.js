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

function setBusy(busy) {
  statusLine.textContent = busy ? 'Drawing the preview…' : '';
  document.body.classList.toggle('busy', busy);
}

// ---- The document view

function scheduleDraw(doc) {
  if (!doc) return;
  state.documentToDraw = doc;
  if (state.drawScheduled) return;
  state.drawScheduled = true;
  requestAnimationFrame(() => {
    state.drawScheduled = false;
    drawDocument(state.documentToDraw);
    noteFrame();
  });
}

function drawDocument(doc) {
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
  view.dataset.revision = String(Number(view.dataset.revision || 0) + 1);
  view.dataset.zoom = String(v.zoom);
}

// Latency of each redrawn preview, for the benchmark: from the action sent to the frame after
// the one that drew it (the drawing is then on screen). The newest 1,000 are kept.
const timings = [];
window.kelvoTimings = timings;
function noteFrame() {
  const timing = state.timing;
  state.timing = null;
  if (!timing) return;
  const drawn = performance.now();
  requestAnimationFrame(() => {
    timings.push({ ...timing, drawn, shown: performance.now() });
    if (timings.length > 1000) timings.shift();
  });
}

// The view pixel under a click, as the host's view 0 counts them (1000 × 800, y down).
function viewPixel(event) {
  const box = view.getBoundingClientRect();
  return [Math.round((event.clientX - box.left) * 1000 / box.width),
          Math.round((event.clientY - box.top) * 800 / box.height)];
}

view.addEventListener('click', (event) => {
  if (!state.armed || !state.dialog) return;
  const item = state.armed;
  disarm();
  enqueue({ kind: 'pick', item, point: viewPixel(event), modifiers: PICK_MODIFIER });
});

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
  title.textContent = dialog.title;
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
  const { body } = buildDialog(dialog, dock);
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
  for (const button of document.querySelectorAll('#filter-menu .menu-title, #about-menu .menu-title')) button.disabled = !enabled;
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
  scheduleDraw(answer.document);
}

function applyState(snapshot) {
  state.filters = snapshot.filters || state.filters;
  buildMenus();
  scheduleDraw(snapshot.document);
  showMessages(snapshot.messages);
  if (snapshot.dialog) {
    state.seq = Math.max(state.seq, snapshot.seq || 0);
    showDialog(snapshot.dialog);
  } else if (state.dialog) {
    closeDialog();
  }
}

// ---- Menus

function buildMenus() {
  const filters = $('#filter-menu .menu-items');
  const abouts = $('#about-menu .menu-items');
  filters.replaceChildren();
  abouts.replaceChildren();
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
