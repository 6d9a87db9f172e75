// The panels around the view: the tool strip, the toolbar (style, seed, the drawing's name) and
// the Layers panel.
import { $, command, onState, selection, state } from './state.js';
import { chooseTool, onTool } from './modes.js';
import { sides } from './tools.js';

// ---- The tool strip: a click or the tool's key chooses it; polygon and star have sides.

for (const button of document.querySelectorAll('#tools [data-tool]')) {
  button.addEventListener('click', () => chooseTool(button.dataset.tool));
}
const sidesField = $('#tool-sides');
onTool((name) => {
  for (const button of document.querySelectorAll('#tools [data-tool]')) {
    button.classList.toggle('current', button.dataset.tool === name);
    button.setAttribute('aria-pressed', String(button.dataset.tool === name));
  }
  const many = name === 'polygon' || name === 'star';
  $('#tool-sides-field').hidden = !many;
  if (many) sidesField.value = sides[name];
});
sidesField.addEventListener('change', () => {
  const shape = $('#tools .current')?.dataset.tool;
  const value = Math.round(Number(sidesField.value));
  if (!(shape in sides) || !Number.isFinite(value)) return;
  sides[shape] = Math.min(100, Math.max(3, value));
  sidesField.value = sides[shape];
});
sidesField.addEventListener('keydown', (event) => { if (event.key === 'Enter') sidesField.blur(); });

// ---- The toolbar's style: the selection's when something is selected (a mixed value shows
// blank), else the style new art gets. A change applies to both, as one step of the history.

const fields = {
  fill: { colour: $('#style-fill'), none: $('#style-fill-none') },
  stroke: { colour: $('#style-stroke'), none: $('#style-stroke-none') },
};
const widthField = $('#style-width');
const opacityField = $('#style-opacity');

function showStyle(doc = state.doc) {
  const chosen = selection(doc);
  const style = chosen.count > 0 && chosen.style ? chosen.style : state.studio?.style;
  if (!style) return;
  $('#toolbar').dataset.styleOf = chosen.count > 0 ? 'selection' : 'new art';
  for (const [key, { colour, none }] of Object.entries(fields)) {
    const value = style[key];
    const mixed = value === null || value === undefined;
    none.checked = value === 'none';
    none.indeterminate = mixed;
    if (!mixed && value !== 'none') colour.value = value;
    colour.classList.toggle('mixed', mixed);
    colour.title = mixed ? 'Mixed' : '';
  }
  if (document.activeElement !== widthField) widthField.value = style.strokeWidth ?? '';
  widthField.placeholder = style.strokeWidth === null ? 'mixed' : '';
  if (document.activeElement !== opacityField) opacityField.value = style.opacity === null || style.opacity === undefined ? '' : Math.round(style.opacity * 100);
  opacityField.placeholder = style.opacity === null ? 'mixed' : '';
}

const applyStyle = (change) => command('/api/style', change);
for (const [key, { colour, none }] of Object.entries(fields)) {
  colour.addEventListener('change', () => applyStyle({ [key]: colour.value }));
  none.addEventListener('change', () => applyStyle({ [key]: none.checked ? 'none' : colour.value }));
}
widthField.addEventListener('change', () => {
  const width = Number(widthField.value);
  if (widthField.value.trim() !== '' && Number.isFinite(width) && width >= 0) applyStyle({ strokeWidth: width });
  else showStyle();
});
opacityField.addEventListener('change', () => {
  const percent = Number(opacityField.value);
  if (opacityField.value.trim() !== '' && Number.isFinite(percent)) applyStyle({ opacity: Math.min(100, Math.max(0, percent)) / 100 });
  else showStyle();
});

// ---- The seed, and the drawing's name with its unsaved mark.

const seedField = $('#seed');
seedField.addEventListener('change', () => command('/api/seed', { seed: seedField.value.trim() }));
seedField.addEventListener('keydown', (event) => { if (event.key === 'Enter') seedField.blur(); });

function showStudio() {
  const studio = state.studio;
  if (!studio) return;
  if (document.activeElement !== seedField) seedField.value = studio.seed;
  const name = studio.name || studio.file || 'Untitled';
  $('#file-name').textContent = studio.dirty ? `${name} •` : name;
  $('#file-name').title = studio.dirty ? 'Changed since it was last saved' : '';
  document.title = `${studio.dirty ? '• ' : ''}${name} — Kelvo Studio`;
}

// Leaving the page with unsaved changes asks first.
window.addEventListener('beforeunload', (event) => {
  if (!state.studio?.dirty) return;
  event.preventDefault();
  event.returnValue = '';
});

// ---- Layers, top first: visibility, lock, and the current layer (where new art goes).

const EYE_ICON = '<svg viewBox="0 0 16 16" width="14" height="14"><path d="M1 8c2-3.5 4.5-5 7-5s5 1.5 7 5c-2 3.5-4.5 5-7 5S3 11.5 1 8z" fill="none" stroke="#333"/><circle cx="8" cy="8" r="2.3" fill="#333"/></svg>';
const LOCK_ICON = '<svg viewBox="0 0 16 16" width="14" height="14"><rect x="3" y="7" width="10" height="7" rx="1" fill="#333"/><path d="M5 7V5a3 3 0 0 1 6 0v2" fill="none" stroke="#333" stroke-width="1.5"/></svg>';

function toggle(icon, on, index, change, title) {
  const button = document.createElement('button');
  button.type = 'button';
  button.innerHTML = icon;
  button.classList.toggle('off', !on);
  button.title = title;
  button.addEventListener('click', (event) => { event.stopPropagation(); command('/api/layer', { index, ...change }); });
  return button;
}

function showLayers(layers) {
  const list = $('#layers ol');
  list.replaceChildren(...layers.map((layer, index) => ({ layer, index })).reverse().map(({ layer, index }) => {
    const row = document.createElement('li');
    row.dataset.layer = String(index);
    row.classList.toggle('current', layer.current);
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = layer.name;
    row.append(toggle(EYE_ICON, layer.visible, index, { visible: !layer.visible }, layer.visible ? 'Hide this layer' : 'Show this layer'),
               toggle(LOCK_ICON, layer.locked, index, { locked: !layer.locked }, layer.locked ? 'Unlock this layer' : 'Lock this layer'),
               name);
    row.addEventListener('click', () => command('/api/layer', { index, current: true }));
    return row;
  }));
}
$('#add-layer').addEventListener('click', () => command('/api/layer', { add: true }));

onState((snapshot) => {
  showStudio();
  if (snapshot.document) {
    showLayers(snapshot.document.layers || []);
    showStyle(snapshot.document);
  }
});

