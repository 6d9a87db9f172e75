// The menus and the keyboard shortcuts: one table of commands, which menu items and keys name.
import {
  $, alert, applyState, changeView, command, error, note, onState, request, selection, setBusy, showMessages, state, zoomBy,
} from './state.js';
import { editResult, openFilter } from './dialogs.js';
import { newDocumentForm, saveAsForm, showAbout } from './sheets.js';
import { chooseTool, onShortcut, toolName } from './modes.js';
import { nudge } from './select.js';
import { eventPoint, pixelsPerPoint, view } from './view.js';

const edit = (op) => () => command('/api/edit', { op });
const alignTo = () => $('#align-to').value;

export const commands = {
  'new': () => newDocumentForm(),
  'open': () => $('#open-file').click(),
  'save': () => (state.studio?.file ? command('/api/save') : saveAsForm()),
  'save-as': () => saveAsForm(),
  'fit-page-to-art': async () => {
    const answer = await command('/api/fit-page', { margin: Math.max(0, Number($('#fit-margin').value) || 0) });
    if (answer && !answer.refused) changeView({ fit: 'page' });
  },
  'undo': () => command('/api/undo'),
  'redo': () => command('/api/redo'),
  'select-all': () => command('/api/select', { mode: 'all' }),
  'select-none': () => command('/api/select', { mode: 'none' }),
  'cut': edit('cut'),
  'copy': edit('copy'),
  'paste': edit('paste'),
  'paste-in-place': edit('paste-in-place'),
  'duplicate': edit('duplicate'),
  'delete': edit('delete'),
  'group': edit('group'),
  'ungroup': edit('ungroup'),
  'forward': edit('forward'),
  'backward': edit('backward'),
  'front': edit('front'),
  'back': edit('back'),
  'centre-on-page': () => command('/api/place', { op: 'centre-on-page' }),
  'fit-to-page': () => command('/api/place', { op: 'fit-to-page', margin: Math.max(0, Number($('#place-margin').value) || 0) }),
  'fit-page': () => changeView({ fit: 'page' }),
  'fit-art': () => changeView({ fit: 'art' }),
  'actual-size': () => changeView({ zoom: 1 }),
  'zoom-in': () => zoomBy(1.25),
  'zoom-out': () => zoomBy(0.8),
};
for (const edge of ['left', 'centre', 'right', 'top', 'middle', 'bottom']) {
  commands[`align-${edge}`] = () => command('/api/align', { edge, to: alignTo() });
}

for (const button of document.querySelectorAll('[data-command]')) {
  const run = commands[button.dataset.command];
  if (run) button.addEventListener('click', () => { closeMenus(); run(); });
}

// ---- Keys. Ctrl (or Cmd) with a key; the plain keys choose tools, zoom and nudge.
const CTRL_KEYS = {
  z: 'undo', 'shift+z': 'redo', y: 'redo', a: 'select-all', 'shift+a': 'select-none', s: 'save', 'shift+s': 'save-as',
  d: 'duplicate', c: 'copy', x: 'cut', v: 'paste', 'shift+v': 'paste-in-place', g: 'group', 'shift+g': 'ungroup',
  BracketRight: 'forward', 'shift+BracketRight': 'front', BracketLeft: 'backward', 'shift+BracketLeft': 'back',
};
const PLAIN_KEYS = {
  '0': 'fit-page', '9': 'fit-art', '1': 'actual-size', '+': 'zoom-in', '=': 'zoom-in', '-': 'zoom-out',
  Delete: 'delete', Backspace: 'delete',
};
const TOOL_KEYS = { v: 'select', r: 'rect', e: 'ellipse', l: 'line', i: 'eyedropper' };

onShortcut((event) => {
  const ctrl = event.ctrlKey || event.metaKey;
  if (ctrl) {
    const key = event.code.startsWith('Bracket') ? event.code : event.key.toLowerCase();
    const name = CTRL_KEYS[event.shiftKey ? `shift+${key}` : key];
    if (!name || event.altKey) return false;
    closeMenus();
    commands[name]();
    return true;
  }
  if (event.altKey) return false;
  if (PLAIN_KEYS[event.key]) { commands[PLAIN_KEYS[event.key]](); return true; }
  if (event.key.startsWith('Arrow')) return nudge(event.key, event.shiftKey);
  const key = event.key.toLowerCase();
  if (key === 'p') {  // P again turns the polygon into a star and back
    chooseTool(toolName() === 'polygon' ? 'star' : 'polygon');
    return true;
  }
  if (TOOL_KEYS[key]) { chooseTool(TOOL_KEYS[key]); return true; }
  return false;
});

// ---- Menus: a title opens its menu; a click elsewhere or Escape closes it.

export function closeMenus() {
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
document.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape' || !document.querySelector('.menu.open')) return;
  closeMenus();
  event.stopImmediatePropagation();
  event.preventDefault();
}, true);

function menuItem(text, data, run) {
  const button = document.createElement('button');
  button.setAttribute('role', 'menuitem');
  Object.assign(button.dataset, data);
  button.textContent = text;
  button.addEventListener('click', () => { closeMenus(); run(); });
  return button;
}

const bare = (title) => title.replace(/\.\.\.$|…$/, '');

function buildMenus() {
  const filters = $('#filter-menu .menu-items');
  const abouts = $('#about-menu .menu-items');
  filters.replaceChildren();
  abouts.replaceChildren();
  if (state.studio?.repeat) {
    filters.append(menuItem(`Repeat ${bare(state.studio.repeat)}`, { command: 'repeat' }, () => command('/api/repeat')),
                   menuItem('Copy as command line', { command: 'command-line' }, copyCommandLine));
  }
  for (const filter of state.filters) {
    filters.append(menuItem(`${filter.category} › ${filter.title}`, { filter: filter.name }, () => openFilter(filter.name)));
    abouts.append(menuItem(`About ${bare(filter.title)}`, { filter: filter.name }, () => showAbout(filter.name)));
  }
}

// Undo and Redo name what they undo; commands that need a selection wait for one.
function showCommandStates(doc) {
  const studio = state.studio;
  if (!studio) return;
  $('#file-menu [data-command="save"]').title = studio.file ? `Save to ${studio.file}` : 'Save As… (the drawing has no file yet)';
  for (const [key, label] of [['undo', 'Undo'], ['redo', 'Redo']]) {
    const button = $(`#edit-menu [data-command="${key}"]`);
    button.disabled = studio[key] === null || studio[key] === undefined;
    button.firstChild.textContent = studio[key] ? `${label} ${studio[key]} ` : `${label} `;
  }
  const none = selection(doc).count === 0;
  for (const button of document.querySelectorAll('[data-needs="selection"]')) button.disabled = none;
  const paste = $('#edit-menu [data-command="paste"]');
  if (paste) paste.disabled = studio.clipboard === 0;
  // Downloads take the drawing's name.
  const base = (studio.name || 'Untitled').replace(/\.svg$/i, '');
  for (const link of document.querySelectorAll('#export-menu a[data-format]')) link.download = `${base}.${link.dataset.format}`;
}

onState((snapshot) => { buildMenus(); showCommandStates(snapshot.document || state.doc); });

// ---- Editing a filter's result: Object › Edit Tessivo… names the filter that made the selected
// art; a double-click on such art with the select tool opens it too.
const editItem = document.createElement('button');
editItem.setAttribute('role', 'menuitem');
editItem.dataset.command = 'edit-result';
editItem.textContent = 'Edit filter result…';
editItem.disabled = true;
$('#object-menu .menu-items').prepend(editItem, document.createElement('hr'));
const selectedArt = () => selection().ids?.[0];
editItem.addEventListener('click', () => {
  closeMenus();
  const art = selectedArt();
  if (art !== undefined) editResult({ art });
});
$('#object-menu .menu-title').addEventListener('click', async () => {
  const art = selectedArt();
  editItem.disabled = true;
  editItem.textContent = 'Edit filter result…';
  if (art === undefined) return;
  try {
    const { recipe } = await request('POST', '/api/recipe-of', { art });
    if (recipe?.title) {
      editItem.textContent = `Edit ${recipe.title.replace(/\.\.\.$|…$/, '')}…`;
      editItem.disabled = false;
    }
  } catch { /* the item stays off */ }
});
view.addEventListener('dblclick', (event) => {
  if (!state.doc || state.dialog || toolName() !== 'select' || event.button !== 0) return;
  editResult({ point: eventPoint(event), tolerance: 3 / pixelsPerPoint() });
});

// The `kelvo run` command that makes the last command's result, to the clipboard and on screen;
// when it starts from a drawing edited here, that drawing comes as a download beside it.
async function copyCommandLine() {
  try {
    const answer = await request('GET', '/api/command-line');
    if (answer.refused) return alert(answer.refused);
    document.documentElement.dataset.commandLine = answer.command;
    await navigator.clipboard?.writeText(answer.command).catch(() => {});
    const message = { kind: 'note', text: `Copied: ${answer.command}` };
    if (answer.before) message.download = { name: 'before.svg', text: answer.before, label: 'before.svg (the drawing it starts from)' };
    showMessages([message]);
  } catch (failure) {
    error(failure.message);
  }
}

// Open: an SVG from the user's disk becomes the drawing, without a file of its own and
// without the old drawing's history.
$('#open-file').addEventListener('change', async () => {
  const file = $('#open-file').files[0];
  $('#open-file').value = '';
  if (!file) return;
  setBusy(true);
  try {
    const answer = await request('POST', `/api/open-document?name=${encodeURIComponent(file.name)}`, undefined, { raw: await file.text() });
    if (answer.refused) alert(answer.refused);
    applyState(answer);
    if (!answer.refused) {
      // The host says that the old drawing's history is gone; an older host did not.
      if (!answer.messages?.length) note(`Opened ${file.name}: the history of the previous drawing is gone.`);
      changeView({ fit: 'page' });
    }
  } catch (failure) {
    error(`The drawing did not open: ${failure.message}`);
  } finally {
    setBusy(false);
  }
});

// A PDF or PNG download leaves out the kept elements it cannot draw: the page says which, as
// the command line does.
for (const link of document.querySelectorAll('#export-menu a[data-format="pdf"], #export-menu a[data-format="png"]')) {
  link.addEventListener('click', async () => {
    try {
      const answer = await request('GET', '/api/undrawn');
      if (answer.warning) showMessages([{ kind: 'alert', text: `${link.download}: ${answer.warning}` }]);
    } catch (failure) {
      error(failure.message);
    }
  });
}

$('#png-dpi').addEventListener('input', () => {
  const link = $('#export-menu a[data-format="png"]');
  const dpi = Math.min(2400, Math.max(1, Number($('#png-dpi').value) || 72));
  link.href = `/api/export?format=png&dpi=${dpi}`;
});
