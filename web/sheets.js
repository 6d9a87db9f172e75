// Forms and sheets over the page: New document, Save As, and the filters' About boxes. Each
// takes the modal layer while it is open; Escape closes it.
import { $, changeView, command, error, note, request, showMessages, state } from './state.js';
import { buildDialog } from './dialogs.js';
import { buildItem, captionFont, place } from './items.js';

const layer = $('#modal-layer');

function openSheet(content, onKey) {
  layer.replaceChildren(content);
  layer.hidden = false;
  const close = () => { layer.hidden = true; layer.replaceChildren(); };
  layer.onkeydown = (event) => {
    if (event.key === 'Escape') close();
    else onKey?.(event, close);
  };
  return close;
}

export function newDocumentForm() {
  const form = $('#new-document').content.firstElementChild.cloneNode(true);
  const close = openSheet(form);
  form.page.addEventListener('change', () => { form.querySelector('.custom').hidden = form.page.value !== 'custom'; });
  form.querySelector('button[value="cancel"]').addEventListener('click', close);
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const page = form.page.value === 'custom' ? form.custom.value : form.page.value;
    close();
    const answer = await command('/api/new', { page, colourModel: form.colourModel.value });
    if (answer && !answer.refused) changeView({ fit: 'page' });
  });
  form.page.focus();
}

// Save As asks for a file name; the drawing is written beside the start file. A name taken by
// another file is refused until the user says to replace it.
export function saveAsForm() {
  const form = $('#save-as').content.firstElementChild.cloneNode(true);
  const close = openSheet(form);
  const name = state.studio?.name && state.studio.name !== 'Untitled' ? state.studio.name : 'Untitled.svg';
  form.name.value = name.endsWith('.svg') ? name : `${name}.svg`;
  const reason = form.querySelector('.reason');
  const replace = form.querySelector('button[value="replace"]');
  form.querySelector('button[value="cancel"]').addEventListener('click', close);
  const save = async (overwrite) => {
    let file = form.name.value.trim();
    if (file && !file.toLowerCase().endsWith('.svg')) file += '.svg';
    const answer = await command('/api/save-as', overwrite ? { name: file, overwrite: true } : { name: file });
    if (!answer) return;
    if (!answer.refused) { close(); note(`Saved as ${file}.`); return; }
    reason.textContent = answer.refused;
    reason.hidden = false;
    replace.hidden = !/exist/i.test(answer.refused);
  };
  form.addEventListener('submit', (event) => { event.preventDefault(); save(false); });
  replace.addEventListener('click', () => save(true));
  form.name.addEventListener('input', () => { reason.hidden = true; replace.hidden = true; });
  form.name.focus();
  form.name.setSelectionRange(0, Math.max(0, form.name.value.length - 4));
}

export async function showAbout(name) {
  try {
    const answer = await request('POST', '/api/about', { filter: name });
    showMessages(answer.messages);
    if (!answer.about) return;
    const holder = document.createElement('div');
    const { box, body } = buildDialog(answer.about, holder, { about: true });
    box.classList.add('about');
    const close = openSheet(box, (event, done) => { if (event.key === 'Enter') done(); });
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
        element.classList.toggle('caption', item.font === captionFont());
      }
      body.append(element);
    }
    layer.querySelector('button')?.focus();
  } catch (failure) {
    error(failure.message);
  }
}
