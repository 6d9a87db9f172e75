// Variations: a sheet of thumbnails of the open dialog's settings under the next seeds, or with
// Tumbles, each drawn off the document; choosing one adopts it in the dialog.
import { $, alert, applyState, error, request, setBusy, state } from './state.js';

export async function showVariations(mode) {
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
    if (answer.refused) { close(); return alert(answer.refused); }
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
          if (adopted.refused) alert(adopted.refused);
          state.seq = 0;
          applyState(adopted);
        } finally {
          setBusy(false);
        }
      });
      return card;
    }));
    sheet.dataset.ready = 'true';
  } catch (failure) {
    error(`No variations: ${failure.message}`);
    close();
  } finally {
    setBusy(false);
  }
}
