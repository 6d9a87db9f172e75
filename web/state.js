// The page's state and its protocol with the host. Every request goes through request(); the
// answers that carry the studio's state go through applyState(), which tells the parts of the
// page that show it (menus, panels, the view, the dialog) through their listeners.

export const client = window.kelvoEarly?.client ?? crypto.randomUUID();
document.documentElement.dataset.client = client;

export const $ = (selector) => document.querySelector(selector);

export const state = {
  filters: [],
  studio: null,        // the host's studio record: seed, name, file, dirty, style, undo, redo, …
  doc: null,           // the document as last drawn: svg, page, view, selection, layers
  constants: null,     // the host's constants, once it sends them
  dialog: null,        // {serial, title, width, height, items: Map id -> item}
  elements: new Map(), // dialog item id -> its element
  seq: 0,
  pending: [],         // dialog actions not yet sent
  inFlight: false,
  pendingView: null,   // the newest view change waiting to be sent
  viewInFlight: false,
};

// Host constants: the values the host sends, else the ones it has always used.
const FALLBACK = { viewWidth: 1000, viewHeight: 800, pickModifier: 0x20, dialogFont: { caption: 5 } };
export function constant(name) {
  return state.constants?.[name] ?? FALLBACK[name];
}

// One request to the host. Every request carries the studio's header; a JSON body gets the
// page's client id. `raw` sends a body as it is (an SVG text); `keepalive` outlives the page.
export async function request(method, path, body, { raw, keepalive = false } = {}) {
  const options = { method, headers: { 'X-Kelvo': '1' }, keepalive };
  if (raw !== undefined) {
    options.body = raw;
  } else if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify({ client, ...body });
  }
  return answerOf(await fetch(path, options));
}

// A response's JSON; a refusal as an error with its reason and status.
export async function answerOf(response) {
  const text = await response.text();
  let json = {};
  try { json = text ? JSON.parse(text) : {}; } catch { json = { error: text.trim() }; }
  if (!response.ok) throw Object.assign(new Error(json.error || `${response.status} ${response.statusText}`), { status: response.status });
  return json;
}

// Requests under way; the page is busy while any is (the status line says so).
let busyCount = 0;
export function setBusy(busy) {
  busyCount = Math.max(0, busyCount + (busy ? 1 : -1));
  $('#status').textContent = busyCount > 0 ? 'Working…' : '';
  document.body.classList.toggle('busy', busyCount > 0);
}

// Listeners of the whole state (menus, panels, title) and of messages.
const stateListeners = [];
export function onState(listener) { stateListeners.push(listener); }
let messageSink = () => {};
export function onMessages(sink) { messageSink = sink; }
export function showMessages(messages) { if (messages?.length) messageSink(messages); }
export const alert = (text) => showMessages([{ kind: 'alert', text }]);
export const error = (text) => showMessages([{ kind: 'error', text }]);
export const note = (text) => showMessages([{ kind: 'note', text }]);

// A state snapshot from the host, as GET /api/state answers.
export function applyState(snapshot) {
  state.filters = snapshot.filters || state.filters;
  if (snapshot.studio) state.studio = snapshot.studio;
  if (snapshot.constants) state.constants = snapshot.constants;
  for (const listener of stateListeners) listener(snapshot);
}

// A command of the studio's own: its answer is the state, or a refusal with its reason.
export async function command(path, body = {}) {
  setBusy(true);
  try {
    const answer = await request('POST', path, body);
    if (answer.refused) alert(answer.refused);
    applyState(answer);
    return answer;
  } catch (failure) {
    error(failure.message);
    return null;
  } finally {
    setBusy(false);
  }
}

// View changes coalesce: one request in flight, the newest waiting. The answer's document is
// handed to `draw`, which the view sets.
let drawAnswer = () => {};
export function onViewAnswer(draw) { drawAnswer = draw; }
export function changeView(change) {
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
      drawAnswer(answer.document);
    } catch (failure) {
      error(failure.message);
    } finally {
      state.viewInFlight = false;
      setBusy(false);
      if (state.pendingView) send();
    }
  };
  send();
}

export const MIN_ZOOM = 1 / 32;
export const MAX_ZOOM = 64;
export function zoomBy(factor) {
  const zoom = (state.pendingView || state.doc.view).zoom * factor;
  changeView({ zoom: Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom)) });
}

// The selection as the host describes it: {count, bounds, boxes, style}; older hosts sent an
// array of boxes, read here as the same record.
export function selection(doc = state.doc) {
  const raw = doc?.selection;
  if (Array.isArray(raw)) {
    if (raw.length === 0) return { count: 0, bounds: null, boxes: [], style: null };
    const bounds = raw.reduce((b, [l, t, r, bo]) => [Math.min(b[0], l), Math.max(b[1], t), Math.max(b[2], r), Math.min(b[3], bo)]);
    return { count: raw.length, bounds, boxes: raw, style: null };
  }
  return raw ? { boxes: [], style: null, ...raw } : { count: 0, bounds: null, boxes: [], style: null };
}
