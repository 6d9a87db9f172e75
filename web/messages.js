// Messages in the corner: the filters' alerts and error dialogs, the host's refusals, notes.
import { $, onMessages } from './state.js';

const KEPT = 5;
const NOTE_SECONDS = 8;  // a note goes by itself; alerts and errors stay until dismissed

function showMessages(messages) {
  const log = $('#messages');
  for (const message of messages) {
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
    log.append(box);
    if (message.kind === 'note' && !message.download) setTimeout(() => box.remove(), NOTE_SECONDS * 1000);
    while (log.children.length > KEPT) log.firstElementChild.remove();
  }
}

onMessages(showMessages);
