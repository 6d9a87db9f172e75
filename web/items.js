// A dialog's items drawn from the toolkit's item model: one element per item, placed in dialog
// units (one a CSS pixel), kept in step with the host's answers. What the user does with an
// item goes to the actions the dialog binds.
import { constant, state } from './state.js';

let act = { enqueue() {}, arm() {}, disarm() {}, press() {} };
export function bindItems(actions) { act = actions; }

// The font the toolkit draws a page's caption in.
export function captionFont() {
  const font = constant('dialogFont');
  return typeof font === 'number' ? font : font?.caption ?? 5;
}

const PAGE_ICON = '<svg viewBox="0 0 14 14"><path d="M3 1.5h5.5L11 4v8.5H3z" fill="#fff" stroke="#444"/><path d="M8.5 1.5V4H11" fill="none" stroke="#444"/><path d="M5 7h4M5 9h4" stroke="#2f6fdb"/></svg>';
const PICK_ICON = '<svg viewBox="0 0 14 14"><circle cx="7" cy="7" r="4" fill="none" stroke="#333"/><path d="M7 0.5v4M7 9.5v4M0.5 7h4M9.5 7h4" stroke="#333"/><circle cx="7" cy="7" r="1" fill="#c62828"/></svg>';

export function place(element, item) {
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

export function buildItem(item) {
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
      element.addEventListener('click', () => act.press(item.id));
      break;
    case 'picture':
      element = document.createElement('button');
      element.type = 'button';
      element.className = 'item button picture';
      element.addEventListener('click', () => {
        const current = state.dialog.items.get(item.id);
        if (current.pick) {
          // A plain click reaches the tracker (no pick bit); the button then waits for a point.
          act.enqueue({ kind: 'click', item: item.id, modifiers: 0 });
          act.arm(item.id, element);
        } else {
          act.enqueue({ kind: 'click', item: item.id });
        }
      });
      break;
    case 'check': {
      element = document.createElement('label');
      element.className = 'item check';
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.addEventListener('change', () => act.enqueue({ kind: box.checked ? 'check' : 'uncheck', item: item.id }));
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
      const serial = state.dialog?.serial;
      const commit = () => {
        // The dialog closed, or another took its place (its fields blur as they go).
        if (!state.dialog || state.dialog.serial !== serial) return;
        const current = state.dialog.items.get(item.id);
        const text = field.value.trim();
        if (text === '' || !Number.isFinite(Number(text))) {
          field.value = current.shown;  // not a number: the box keeps its value
          return;
        }
        if (text === current.shown) return;
        field.classList.add('pending');
        act.enqueue({ kind: 'set', item: item.id, value: text });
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
      element.addEventListener('change', () => act.enqueue({ kind: 'choose', item: item.id, value: String(element.selectedIndex) }));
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
  act.enqueue({ kind: 'set', item: id, value: formatValue(item, value) });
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

export function updateItem(item) {
  const element = state.elements.get(item.id);
  if (!element) return;
  state.dialog.items.set(item.id, item);
  place(element, item);
  element.hidden = !item.visible;
  // Item 1 confirms the dialog even when the plug-in disabled it, so it is drawn as the
  // dialog's default button whatever the plug-in says.
  const enabled = item.enabled || item.id === 1;
  const inert = !enabled;
  element.classList.toggle('disabled', !enabled);
  element.setAttribute('aria-disabled', String(!enabled));
  const waiting = state.pending.some((action) => action.item === item.id);
  switch (item.type) {
    case 'text':
      element.textContent = item.text;
      element.classList.toggle('caption', item.font === captionFont());
      break;
    case 'button':
      element.textContent = item.text;
      element.disabled = inert;
      element.classList.toggle('default', item.id === 1);
      break;
    case 'picture':
      element.innerHTML = item.pick ? PICK_ICON : PAGE_ICON;
      element.classList.toggle('pick', item.pick);
      element.classList.toggle('page-button', !item.pick);
      element.title = item.pick ? 'Pick a point in the document' : 'Show this page';
      element.disabled = inert;
      if (state.armed === item.id && inert) act.disarm();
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
