// Kelvo Studio's page: the document as the host's view 0 shows it, tools to draw, select and
// transform, the filters' dialogs drawn from the toolkit's item model, menus and panels. Each
// module has one role: state.js (state and the protocol), view.js (the view), modes.js and the
// tools (input), dialogs.js (the item model), menus.js and panels.js (the rest of the page).
import { answerOf, applyState, client, error, onState, request, showMessages } from './state.js';
import './messages.js';
import { drawSelection } from './view.js';
import { chooseTool } from './modes.js';
import './select.js';
import './tools.js';
import { onDialog, showDialogOf } from './dialogs.js';
import './menus.js';
import './panels.js';

onState((snapshot) => {
  showMessages(snapshot.messages);
  showDialogOf(snapshot);
});
onDialog(() => drawSelection());
chooseTool('select');

// The page's life: a heartbeat while open; leaving cancels an open dialog.
setInterval(() => { request('POST', '/api/heartbeat', {}).catch(() => {}); }, 1000);
window.addEventListener('pagehide', () => {
  request('POST', '/api/leave', {}, { keepalive: true }).catch(() => {});
});

// The page claims the studio (an open dialog of another page is cancelled) and gets its state.
// A server without the claim route takes the client's id on the state's address instead.
// The claim early.js sent when the page began to load is the first one.
async function claim() {
  const early = window.kelvoEarly?.claim;
  if (window.kelvoEarly) window.kelvoEarly.claim = null;
  try {
    return early ? await answerOf(await early) : await request('POST', '/api/claim', {});
  } catch (failure) {
    if (failure.status !== 404) throw failure;
    return request('GET', `/api/state?client=${encodeURIComponent(client)}`);
  }
}

(async () => {
  try {
    applyState(await claim());
  } catch (failure) {
    error(`The studio did not answer: ${failure.message}`);
  }
})();
