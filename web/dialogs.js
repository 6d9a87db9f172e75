// A filter's dialog drawn from the toolkit's item model. Every user action goes to the host,
// which runs the plug-in's notifier and preview; the answer carries the items that changed and the
// redrawn document. One action is in flight at a time; value changes waiting behind it coalesce.
import { $, alert, applyState, error, request, setBusy, showMessages, state } from './state.js';
import { endGesture, enterMode, modeName } from './modes.js';
import { noteTiming, scheduleDraw } from './view.js';
import { showVariations } from './variations.js';
import { bindItems, buildItem, updateItem } from './items.js';

const dock = $('#dock');
const dialogOpened = [];
export function onDialog(listener) { dialogOpened.push(listener); }

export function buildDialog(dialog, container, { about = false } = {}) {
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
  enterMode('dialog', { ok: () => enqueue({ kind: 'ok' }), cancel: () => enqueue({ kind: 'cancel' }) });
  state.dialog = { ...dialog, items: new Map(dialog.items.map((item) => [item.id, item])) };
  state.elements = new Map();
  const { box, body } = buildDialog(dialog, dock);
  const more = document.createElement('button');
  more.type = 'button';
  more.className = 'variations-button';
  more.textContent = 'Variations…';
  more.title = 'A sheet of this dialog\'s settings under other seeds, or with Tumble';
  more.addEventListener('click', () => showVariations('seeds'));
  box.querySelector('.dialog-title').append(savedSettingsList(dialog.savedSettings || []), saveSettingsButton(), more);
  // Frames first, so the items inside them stay on top and clickable.
  const ordered = [...dialog.items].sort((a, b) => (a.type === 'frame' ? 0 : 1) - (b.type === 'frame' ? 0 : 1));
  for (const item of ordered) {
    const element = buildItem(item);
    state.elements.set(item.id, element);
    body.append(element);
    updateItem(item);
  }
  linkPageCaptions(dialog.items);
  dock.classList.add('open');
  setMenusEnabled(false);
  for (const listener of dialogOpened) listener(true);
}

function closeDialog() {
  disarm();
  state.dialog = null;
  state.elements = new Map();
  state.pending = [];
  dock.replaceChildren();
  dock.classList.remove('open');
  setMenusEnabled(true);
  endGesture();
  for (const listener of dialogOpened) listener(false);
}

function setMenusEnabled(enabled) {
  for (const button of document.querySelectorAll('#filter-menu .menu-title, #about-menu .menu-title, #file-menu .menu-title, #edit-menu .menu-title, #object-menu .menu-title')) {
    button.disabled = !enabled;
  }
}

bindItems({ enqueue, arm, disarm, press: pressButton });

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
    if (answer.document && answer.timing) noteTiming({ started, answered: performance.now(), host: answer.timing });
    applyAnswer(answer, sent);
  } catch (failure) {
    error(`The host did not answer: ${failure.message}`);
  } finally {
    state.inFlight = false;
    setBusy(false);
    if (state.dialog) pump();
  }
}

function applyAnswer(answer, sent) {
  if (answer.refused) alert(answer.refused);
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
    // The answer's document comes before the state's: the view follows both in turn.
    scheduleDraw(answer.document);
    if (answer.state) applyState(answer.state);
    return;
  }
  scheduleDraw(answer.document, { now: state.pending.length === 0 });
}

// The dialog in a state snapshot: shown when the host has one open, closed when not.
export function showDialogOf(snapshot) {
  if (snapshot.dialog) {
    state.seq = Math.max(state.seq, snapshot.seq || 0);
    showDialog(snapshot.dialog);
  } else if (state.dialog) {
    closeDialog();
  }
}

// ---- A pick button waits for a point in the view.

function arm(id, element) {
  enterMode('pick', {
    item: id,
    element,
    done: (point, modifiers) => enqueue({ kind: 'pick', item: id, point, modifiers }),
  });
}

function disarm() {
  if (modeName() === 'pick') enterMode('dialog');
}

// A page button's caption is the text item just below it (or just right of it on its row); a
// click on the caption presses the button.
function captionOf(text, { bounds: [left, top, right, bottom] }) {
  const [tLeft, tTop, tRight, tBottom] = text.bounds;
  const centre = (tLeft + tRight) / 2;
  const below = centre >= left && centre <= right && tTop >= bottom - 2 && tTop <= bottom + 12;
  const beside = tLeft >= right - 2 && tLeft <= right + 12 && Math.abs((tTop + tBottom) / 2 - (top + bottom) / 2) <= 4;
  return below || beside;
}

function linkPageCaptions(items) {
  const pages = items.filter((item) => item.type === 'picture' && !item.pick);
  for (const text of items.filter((item) => item.type === 'text')) {
    const button = pages.find((page) => captionOf(text, page));
    if (!button) continue;
    const element = state.elements.get(text.id);
    element.classList.add('page-caption');
    element.addEventListener('click', () => {
      const current = state.dialog?.items.get(button.id);
      if (current?.enabled) enqueue({ kind: 'click', item: button.id });
    });
  }
}

// ---- Settings the user saved: "Save settings as…" names the dialog's settings; "Mine: NAME"
// opens the dialog again with them.

function saveSettingsButton() {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'save-settings-button';
  button.textContent = 'Save settings as…';
  button.title = 'Keep these settings under a name (kelvo run NAME --settings NAME uses them too)';
  button.addEventListener('click', async () => {
    const name = window.prompt('Save these settings as:', '')?.trim();
    if (!name) return;
    try {
      const answer = await request('POST', '/api/save-settings', { name });
      if (answer.refused) return alert(answer.refused);
      showMessages(answer.messages);
      const list = document.querySelector('.dialog .saved-settings');
      if (list) list.replaceWith(savedSettingsList(answer.dialog?.savedSettings || []));
    } catch (failure) {
      error(`The settings were not saved: ${failure.message}`);
    }
  });
  return button;
}

function savedSettingsList(names) {
  const list = document.createElement('select');
  list.className = 'saved-settings';
  list.title = 'Settings you saved: the dialog opens again with them';
  list.hidden = names.length === 0;
  list.append(new Option('Mine…', ''), ...names.map((name) => new Option(`Mine: ${name}`, name)));
  list.addEventListener('change', async () => {
    if (!list.value || !state.dialog) return;
    setBusy(true);
    try {
      state.seq = 0;
      const answer = await request('POST', '/api/use-settings', { name: list.value });
      if (answer.refused) alert(answer.refused);
      applyState(answer);
    } catch (failure) {
      error(`The settings were not used: ${failure.message}`);
    } finally {
      setBusy(false);
    }
  });
  return list;
}

// Edits the result of a filter at the object (`{art}`) or the point (`{point, tolerance}`): its
// dialog opens with the settings that made it. Art changed by hand since is replaced only when
// the user says so. False when no filter made what is there.
export async function editResult(where) {
  // The answers still under way (the clicks of a double-click select) carry a state without
  // this dialog: they are applied first, so that none arrives after it and closes it.
  for (const start = performance.now(); document.body.classList.contains('busy') && performance.now() - start < 10000;) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  if (state.dialog) return false;
  setBusy(true);
  try {
    state.seq = 0;
    let answer = await request('POST', '/api/edit-recipe', where);
    if (answer.ask && window.confirm(`${answer.refused} Replace it?`)) answer = await request('POST', '/api/edit-recipe', { ...where, replace: true });
    else if (answer.refused) alert(answer.refused);
    if (answer.recipe === null) return false;
    if (!answer.refused) applyState(answer);
    return true;
  } catch (failure) {
    error(`The result did not open: ${failure.message}`);
    return false;
  } finally {
    setBusy(false);
  }
}

export async function openFilter(name) {
  if (state.dialog) return;
  setBusy(true);
  try {
    state.seq = 0;
    applyState(await request('POST', '/api/open', { filter: name }));
  } catch (failure) {
    error(`The filter did not open: ${failure.message}`);
  } finally {
    setBusy(false);
  }
}
