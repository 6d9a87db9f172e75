// The document view: the drawing as the host's view 0 shows it, the selection over it (one box
// with handles, outlines of each object while they are few), the marquee, a gesture's live
// preview, and the conversions between screen, view pixels and artwork points.
import { $, onState, onViewAnswer, request, selection, state } from './state.js';

const SVG_NS = 'http://www.w3.org/2000/svg';
export const view = $('#view');

// Outlines of each selected object are drawn while at most this many are selected.
const OUTLINE_LIMIT = 50;
const HANDLE_PIXELS = 8;
const ROTATE_PIXELS = 26;

// Answers waiting for the next frame, oldest first. Each carries the view's SVG whole ("svg") or
// the operations that turn the view of revision "base" into that of "revision" ("patch"); all
// are applied in one frame, and a whole SVG makes the answers before it moot.
let documentsToDraw = [];
let drawScheduled = false;
let timing = null;
let shownRevision = null;  // the host's revision of what #art shows
let wholeAsked = false;
// How the view came to show what it shows, for the tests and the benchmark.
const viewStats = { whole: 0, patches: 0, operations: 0, refused: 0 };
window.kelvoViewStats = viewStats;

// The next document drawn was asked for by a dialog action started at `started`.
export function noteTiming(record) { timing = record; }

export function scheduleDraw(doc, { now = false } = {}) {
  if (!doc) return;
  if (doc.svg !== undefined) documentsToDraw = [];
  documentsToDraw.push(doc);
  if (now && !drawScheduled) {
    // A preview answered: drawn at once, so that the next frame shows it.
    drawQueued();
    return;
  }
  if (drawScheduled) return;
  drawScheduled = true;
  requestAnimationFrame(() => {
    drawScheduled = false;
    drawQueued();
  });
}
onViewAnswer((doc) => scheduleDraw(doc));
onState((snapshot) => scheduleDraw(snapshot.document));

function drawQueued() {
  const docs = documentsToDraw;
  documentsToDraw = [];
  if (docs.length === 0) return;
  drawDocument(docs);
  noteFrame();
  if (window.kelvoArtFilled === undefined && viewStats.whole > 0) {
    // For the benchmark: when the page first showed the drawing, from the start of its loading,
    // and when the live drawing was first in the page (shown, or hidden under the picture).
    window.kelvoArtFilled = null;
    afterFrame(() => {
      window.kelvoArtFilled = performance.now();
      window.kelvoFirstShown ||= window.kelvoArtFilled;
    });
  }
}

// Runs `then` once the frame being made has been rendered.
function afterFrame(then) {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = then;
    channel.port2.postMessage(null);
  });
}

const drawnListeners = [];
export function onDrawn(listener) { drawnListeners.push(listener); }

// The view's SVG whole, when the page's revision and the host's part ways.
async function askWhole() {
  if (wholeAsked) return;
  wholeAsked = true;
  try {
    const answer = await request('GET', '/api/document');
    wholeAsked = false;
    scheduleDraw(answer.document);
  } catch {
    wholeAsked = false;
  }
}

// The art's elements by their object ids, made on the first patch after a whole drawing and kept
// up as patches go in; an element no longer in the page counts as none.
let elementsById = null;
function indexElements(root, into) {
  if (root.dataset?.kelvoArt) into.set(root.dataset.kelvoArt, root);
  for (const element of root.querySelectorAll('[data-kelvo-art]')) into.set(element.dataset.kelvoArt, element);
}
function elementOf(id) {
  if (!elementsById) {
    elementsById = new Map();
    indexElements($('#art'), elementsById);
  }
  const element = elementsById.get(String(id));
  return element?.isConnected ? element : null;
}

// Parses the fragments of a patch in one go: one element each, in order.
function parseFragments(texts) {
  if (texts.length === 0) return [];
  const holder = document.createElementNS(SVG_NS, 'g');
  holder.innerHTML = texts.join('');
  const elements = [...holder.children];
  return elements.length === texts.length ? elements : null;
}

// The elements of ids given as runs ([first, count, …]); null when one is not in the view. A
// step that changes the same objects as the last (a dialog's preview, again and again) finds
// them as the last did, while no element came or went.
let runsFound = null;  // {runs, elements, generation}
let generation = 0;    // counts the changes to which elements #art holds
function elementsOfRuns(runs) {
  if (runsFound && runsFound.generation === generation && runsFound.runs.length === runs.length &&
      runsFound.runs.every((value, index) => value === runs[index])) return runsFound.elements;
  const elements = [];
  const found = everyIdOfRuns(runs, (id) => {
    const element = elementOf(id);
    if (element) elements.push(element);
    return element !== null;
  });
  if (!found) return null;
  runsFound = { runs, elements, generation };
  return elements;
}

// Whether `test` holds for every id of the runs ([first, count, …]), first to last; stops at the
// first that fails.
function everyIdOfRuns(runs, test) {
  for (let r = 0; r < runs.length; r += 2) {
    for (let id = runs[r], end = runs[r] + runs[r + 1]; id < end; id += 1) if (!test(id)) return false;
  }
  return true;
}

// Applies one answer's operations (see the host's view_patch.h); false when the view cannot
// follow them, and then the view is to be drawn whole.
function applyPatch(ops) {
  const texts = [];
  for (const op of ops) {
    if (op[0] === 'p' && op[4] !== null) texts.push(op[4]);
    else if (op[0] === 's') texts.push(op[2]);
  }
  if (ops.some((op) => op[0] !== 'a')) generation += 1;
  const parsed = parseFragments(texts);
  if (!parsed) return false;
  const styled = texts.some((text) => text.includes('<style'));
  let next = 0;
  const art = $('#art');
  elementOf(0);  // the index, made once
  // Elements that only move are taken out first: their old parent may be removed below.
  const moving = new Map();
  for (const op of ops) {
    if (op[0] !== 'p' || op[4] !== null) continue;
    const element = elementOf(op[1]);
    if (!element) return false;
    element.remove();
    moving.set(op[1], element);
  }
  for (const op of ops) if (op[0] === 'r') elementOf(op[1])?.remove();
  const layers = new Map();
  const layerGroup = (id) => {
    if (!layers.has(id)) layers.set(id, art.querySelector(`g[data-kelvo-layer-id="${Number(id)}"]`));
    return layers.get(id);
  };
  for (const op of ops) {
    if (op[0] === 'p') {
      const [, id, layer, after, text] = op;
      const group = layerGroup(layer);
      if (!group) return false;
      let element;
      if (text === null) {
        element = moving.get(id);
      } else {
        element = parsed[next++];
        elementOf(id)?.remove();
      }
      if (after === 0) {
        group.prepend(element);
      } else {
        const below = elementOf(after);
        if (!below || below.parentNode !== group) return false;
        below.after(element);
      }
      indexElements(element, elementsById);
      if (styled) scopeStyleSheets(element);
    } else if (op[0] === 's') {
      const old = elementOf(op[1]);
      const element = parsed[next++];
      if (!old) return false;
      old.replaceWith(element);
      indexElements(element, elementsById);
      if (styled) scopeStyleSheets(element);
    } else if (op[0] === 'a') {
      const [, names, runs, columns] = op;
      const elements = elementsOfRuns(runs);
      if (!elements) return false;
      for (let k = 0; k < names.length; k += 1) {
        const name = names[k];
        const column = columns[k];
        if (Array.isArray(column)) {
          for (let i = 0; i < elements.length; i += 1) setOrRemove(elements[i], name, column[i]);
        } else if (column !== null && typeof column === 'object') {
          const { width, joined } = column;
          if (joined.length !== width * elements.length) return false;
          for (let i = 0, at = 0; i < elements.length; i += 1, at += width) setOrRemove(elements[i], name, joined.slice(at, at + width));
        } else {
          for (let i = 0; i < elements.length; i += 1) setOrRemove(elements[i], name, column);
        }
      }
    }
  }
  return true;
}

// Brings #art to the newest of `docs` (whole, or patch after patch) and draws the rest of the
// view from the newest.
function drawArt(docs) {
  const art = $('#art');
  for (const doc of docs) {
    if (doc.svg !== undefined) {
      // The export's root element gives way to our own, which places the page in the view; its
      // content goes in as it is (parsing markup in place is the browser's fastest way in).
      // The picture of the drawing at the page's opening stays for the drawing it shows.
      const pictured = picture?.opening && doc.revision !== undefined && picture.revision >= doc.revision;
      if (pictured) {
        picture.opening = false;
        if (!picture.shown) showPicture(picture.shown = true);  // until the picture is read
      } else {
        dropPicture();
      }
      openingOver = true;
      const open = doc.svg.indexOf('>', doc.svg.indexOf('<svg'));
      const close = doc.svg.lastIndexOf('</svg>');
      art.innerHTML = open >= 0 && close > open ? doc.svg.slice(open + 1, close) : '';
      scopeStyleSheets(art);
      // Guides do not print, but the studio shows them.
      for (const guides of art.querySelectorAll('[data-kelvo-guides]')) {
        guides.removeAttribute('display');
        guides.classList.add('guides');
      }
      elementsById = null;
      generation += 1;
      if (picture) {
        elementOf(0);  // indexes the elements
        picture.ids = new Set(elementsById.keys());
      }
      shownRevision = doc.revision ?? null;
      viewStats.whole += 1;
    } else if (doc.patch) {
      if (shownRevision !== null && doc.revision <= shownRevision) continue;  // in the view already
      if (doc.base !== shownRevision || !applyPatch(doc.patch)) {
        shownRevision = null;
        viewStats.refused += 1;
        askWhole();
        return;
      }
      shownRevision = doc.revision;
      followPicture(doc.patch);
      viewStats.patches += 1;
      viewStats.operations += doc.patch.length;
    }
  }
}

// A style sheet the drawing keeps styles the drawing, not the page around it: each of its rules
// is limited to the drawing's element, and a rule that cannot be limited is left out (here only:
// the saved SVG keeps the sheet as it came).
function scopeStyleSheets(art) {
  const scope = (list) => {
    for (let index = list.cssRules.length - 1; index >= 0; index -= 1) {
      const rule = list.cssRules[index];
      if (rule.selectorText !== undefined) {
        rule.selectorText = `#art :is(${rule.selectorText})`;
        if (!rule.selectorText.startsWith('#art ')) list.deleteRule(index);
      } else if (rule instanceof CSSImportRule) {
        list.deleteRule(index);  // another sheet, whose rules would reach the page
      } else if (rule.cssRules) {
        scope(rule);
      }
    }
  };
  for (const style of art.querySelectorAll('style')) {
    try {
      if (style.sheet) scope(style.sheet);
    } catch {
      style.remove();
    }
  }
}

// The values patches last set, kept on each element (null: removed): reading an SVG element's
// attribute back costs about as much as setting it. Only patches change these attributes of an
// element once it is in #art (a whole drawing or a replacement brings new elements, without a
// record), so a value recorded is the value there; one not recorded is read once.
function setOrRemove(element, name, value) {
  const set = (element.kelvoPatched ||= Object.create(null));
  const last = set[name];
  if (last === value) return;
  if (last === undefined && element.getAttribute(name) === value) {
    set[name] = value;
    return;
  }
  if (value === null) element.removeAttribute(name);
  else element.setAttribute(name, value);
  set[name] = value;
}

function setChanged(element, name, value) {
  if (element.getAttribute(name) !== String(value)) element.setAttribute(name, value);
}

// The view's box, the stage's proportions (of the view's pixels), the page and the art's place.
function placeView(page, viewBox, [pixelsWide, pixelsHigh], zoom) {
  for (const root of [view, $('#art-view'), $('#art-top')]) setChanged(root, 'viewBox', viewBox);
  const stage = $('#stage');
  if (stage.style.aspectRatio !== `${pixelsWide} / ${pixelsHigh}`) stage.style.aspectRatio = `${pixelsWide} / ${pixelsHigh}`;
  for (const [id, dx] of [['#page', 0], ['#page-shadow', 3 / zoom]]) {
    const rect = $(id);
    setChanged(rect, 'x', dx);
    setChanged(rect, 'y', dx);
    setChanged(rect, 'width', page.width);
    setChanged(rect, 'height', page.height);
  }
  const art = $('#art');
  setChanged(art, 'width', page.width);
  setChanged(art, 'height', page.height);
  setChanged(art, 'viewBox', `0 0 ${page.width} ${page.height}`);
}

function drawDocument(docs) {
  drawArt(docs);
  const doc = docs[docs.length - 1];
  state.doc = doc;
  const { page, view: v } = doc;
  const width = v.width / v.zoom;
  const height = v.height / v.zoom;
  // The exported SVG has y down from the page's top; artwork y grows upward. Attributes are set
  // only when they change: setting one again makes the browser lay out and paint all the art.
  const viewBox = `${v.left} ${page.height - v.top} ${width} ${height}`;
  if (picture && picture.viewBox !== viewBox) dropPicture();
  placeView(page, viewBox, [v.width, v.height], v.zoom);
  selectedCache = null;
  drawSelection();
  view.dataset.selected = String(selection(doc).count);
  view.dataset.revision = String(Number(view.dataset.revision || 0) + 1);
  if (shownRevision !== null) view.dataset.documentRevision = String(shownRevision);
  view.dataset.zoom = String(v.zoom);
  for (const listener of drawnListeners) listener(doc);
}

// ---- Latency of each redrawn preview, for the benchmark: from the action sent to the end of
// the frame that shows the redrawn document. The newest 1,000 are kept.
const timings = [];
window.kelvoTimings = timings;
function noteFrame() {
  const noted = timing;
  timing = null;
  if (!noted) return;
  const drawn = performance.now();
  // The frame's rendering runs right after its animation callbacks: a message posted from one
  // arrives once the frame with the new drawing has been rendered.
  afterFrame(() => {
    timings.push({ ...noted, drawn, shown: performance.now() });
    if (timings.length > 1000) timings.shift();
  });
}

// ---- Coordinates. View pixels are the host's view 0 (y down); artwork points have y up; page
// units are the SVG's (y down from the page's top).

// The view pixel under a pointer event.
export function viewPixel(event) {
  const point = view.createSVGPoint();
  point.x = event.clientX;
  point.y = event.clientY;
  const user = point.matrixTransform(view.getScreenCTM().inverse());
  const [left, top] = view.getAttribute('viewBox').split(' ').map(Number);
  const zoom = state.doc.view.zoom;
  return [Math.round((user.x - left) * zoom), Math.round((user.y - top) * zoom)];
}

// The artwork point under a view pixel, through view 0 as last drawn.
export function artworkPoint([px, py]) {
  const v = state.doc.view;
  return [v.left + px / v.zoom, v.top - py / v.zoom];
}

// The artwork point under a pointer event, unrounded.
export function eventPoint(event) {
  const point = view.createSVGPoint();
  point.x = event.clientX;
  point.y = event.clientY;
  const user = point.matrixTransform(view.getScreenCTM().inverse());
  return [user.x, state.doc.page.height - user.y];
}

// Screen pixels per point at the current zoom.
export function pixelsPerPoint() { return view.getScreenCTM()?.a || 1; }

const pageY = (y) => state.doc.page.height - y;

// An artwork-space matrix [a, b, c, d, e, f] (y up) as a DOMMatrix in page units (y down).
export function pageMatrix([a, b, c, d, e, f]) {
  const flip = new DOMMatrix([1, 0, 0, -1, 0, state.doc.page.height]);
  return flip.multiply(new DOMMatrix([a, b, c, d, e, f])).multiply(flip);
}

function svg(name, attributes) {
  const element = document.createElementNS(SVG_NS, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

function box([left, top, right, bottom], className) {
  return svg('rect', { class: className, x: left, y: pageY(top), width: Math.max(0, right - left), height: Math.max(0, top - bottom) });
}

// ---- The selection: one box with eight handles and a rotation handle; outlines while few.

// Handle positions in artwork points for bounds [l, t, r, b]: name -> [x, y].
export function handlePoints([l, t, r, b]) {
  const cx = (l + r) / 2;
  const cy = (t + b) / 2;
  return { nw: [l, t], n: [cx, t], ne: [r, t], e: [r, cy], se: [r, b], s: [cx, b], sw: [l, b], w: [l, cy] };
}

let selectionDrawn = null;  // what the selection's marks were last drawn for
export function drawSelection(matrix = null) {
  const group = $('#selection');
  const chosen = selection();
  if (!state.doc || !chosen.bounds || chosen.count === 0) {
    selectionDrawn = null;
    group.replaceChildren();
    return;
  }
  const unit = 1 / pixelsPerPoint();
  // Drawn again only when they would differ: new marks would have the browser repaint what
  // lies under them (a large selection's box covers the art).
  const drawn = JSON.stringify([chosen.bounds, chosen.count <= (chosen.outlinedAtMost ?? OUTLINE_LIMIT) && chosen.boxes,
                                unit, !state.dialog, matrix, state.doc.page.height]);
  if (drawn === selectionDrawn && group.isConnected) return;
  selectionDrawn = drawn;
  const parts = [];
  if (chosen.count <= (chosen.outlinedAtMost ?? OUTLINE_LIMIT)) for (const outline of chosen.boxes) parts.push(box(outline, 'outline'));
  parts.push(box(chosen.bounds, 'bounds'));
  const showHandles = !state.dialog;
  if (showHandles) {
    const size = HANDLE_PIXELS * unit;
    const [, t] = chosen.bounds;
    const top = handlePoints(chosen.bounds).n;
    parts.push(svg('line', { class: 'stem', x1: top[0], y1: pageY(t), x2: top[0], y2: pageY(t) - ROTATE_PIXELS * unit }));
    parts.push(svg('circle', { class: 'handle rotate', 'data-handle': 'rotate', cx: top[0], cy: pageY(t) - ROTATE_PIXELS * unit, r: size * 0.6 }));
    for (const [name, [x, y]] of Object.entries(handlePoints(chosen.bounds))) {
      parts.push(svg('rect', { class: `handle ${name}`, 'data-handle': name, x: x - size / 2, y: pageY(y) - size / 2, width: size, height: size }));
    }
  }
  group.replaceChildren(...parts);
  group.setAttribute('transform', matrix ? pageMatrix(matrix).toString() : '');
  group.classList.toggle('previewing', Boolean(matrix));
}
onDrawn(() => drawSelection());
window.addEventListener('resize', () => drawSelection());

// ---- The marquee, shown while a rectangle is dragged and gone on release.

export function showMarquee(from, to) {
  const marquee = $('#marquee');
  marquee.removeAttribute('hidden');  // an SVG element: the attribute, and the style sheet hides it
  marquee.setAttribute('x', Math.min(from[0], to[0]));
  marquee.setAttribute('y', pageY(Math.max(from[1], to[1])));
  marquee.setAttribute('width', Math.abs(to[0] - from[0]));
  marquee.setAttribute('height', Math.abs(to[1] - from[1]));
}

export function hideMarquee() { $('#marquee').setAttribute('hidden', ''); }

// ---- A gesture's preview: the selected elements drawn through the gesture's matrix.

let selectedCache = null;

const screenMatrix = (element) => DOMMatrix.fromMatrix(element.getScreenCTM());

// The drawn elements of the selected objects: the ones with the ids the host names, else the
// outermost elements whose bounds are the selection's boxes.
function selectedElements() {
  if (selectedCache) return selectedCache;
  const art = $('#art');
  const chosen = selection();
  const found = (chosen.ids || []).map((id) => art.querySelector(`[data-kelvo-art="${Number(id)}"]`)).filter(Boolean);
  if (found.length === 0 && chosen.boxes.length > 0) {
    const toArt = screenMatrix(art).inverse();
    const wanted = chosen.boxes.map(([l, t, r, b]) => [l, pageY(t), r, pageY(b)]);
    const close = (a, b, size) => Math.abs(a - b) <= 0.5 + size * 0.01;
    const walk = (element) => {
      for (const child of element.children) {
        if (!(child instanceof SVGGraphicsElement) || child.closest('defs, clipPath, mask')) continue;
        const matrix = toArt.multiply(screenMatrix(child));
        const raw = child.getBBox();
        const corners = [[raw.x, raw.y], [raw.x + raw.width, raw.y + raw.height]].map(([x, y]) => new DOMPoint(x, y).matrixTransform(matrix));
        const [x0, x1] = [Math.min(corners[0].x, corners[1].x), Math.max(corners[0].x, corners[1].x)];
        const [y0, y1] = [Math.min(corners[0].y, corners[1].y), Math.max(corners[0].y, corners[1].y)];
        const size = Math.max(x1 - x0, y1 - y0);
        const index = wanted.findIndex(([l, t, r, b]) => close(l, x0, size) && close(t, y0, size) && close(r, x1, size) && close(b, y1, size));
        if (index >= 0 && !child.hasAttribute('data-kelvo-layer')) {
          found.push(child);
          wanted.splice(index, 1);
        } else if (child.children.length) {
          walk(child);
        }
        if (wanted.length === 0) return;
      }
    };
    walk(art);
  }
  selectedCache = found.map((element) => ({ element, transform: element.getAttribute('transform') }));
  return selectedCache;
}

// Shows the selection moved by an artwork-space matrix (null: as the host drew it).
export function preview(matrix) {
  dropPicture();
  drawSelection(matrix);
  for (const { element, transform } of selectedElements()) {
    if (!matrix) {
      if (transform === null) element.removeAttribute('transform');
      else element.setAttribute('transform', transform);
      continue;
    }
    // The matrix acts in the art's page units; the element's parents may have their own.
    const parent = screenMatrix($('#art')).inverse().multiply(screenMatrix(element.parentNode));
    const local = parent.inverse().multiply(pageMatrix(matrix)).multiply(parent);
    element.setAttribute('transform', `${local.toString()} ${transform || ''}`.trim());
  }
}

// Whether the artwork point is inside the selection's box (a few pixels of slack).
export function insideSelection([x, y]) {
  const chosen = selection();
  if (!chosen.bounds || chosen.count === 0) return false;
  const [l, t, r, b] = chosen.bounds;
  const slack = 3 / pixelsPerPoint();
  return x >= l - slack && x <= r + slack && y >= b - slack && y <= t + slack;
}


// ---- The art as one picture while the answers leave it alone. Changing any element of an SVG
// of many elements costs the browser a pass over all of them; while the answers change only
// what lies on top of the rest (a dialog's preview drawn over the drawing), the rest is shown as
// one picture of itself, the changing elements are drawn live above it, and #art, kept current
// as ever, is not rendered. Any answer that reaches the pictured elements, a whole drawing, a
// change of view or a gesture's preview brings the live drawing back.

// Art of fewer elements is drawn live; a live top of more elements than this ends the picture.
const PICTURE_AT_LEAST = 2000;
const LIVE_AT_MOST = 500;
// Attributes of a layer's group that act on its elements together: its elements cannot be
// drawn part in the picture and part above it.
const GROUP_EFFECTS = ['opacity', 'filter', 'mask', 'clip-path', 'style', 'class', 'mix-blend-mode', 'isolation'];
// Elements that draw nothing themselves.
const QUIET = new Set(['defs', 'title', 'desc', 'metadata']);

// {ids: the object ids in the picture, viewBox: the view it was made for, url, shown, top}; the
// host's picture of the drawing at the page's opening also has {opening: until the drawing came,
// revision: the view's it shows}.
let picture = null;
// For the tests and the benchmark: pictures made, shown and ended, and what ended the last;
// `opened`: the host's picture at the page's opening shown.
const pictureStats = { made: 0, shown: 0, dropped: 0, why: null, opened: 0 };
window.kelvoPictureStats = pictureStats;

// The art's elements drawn above every pictured element, bottom first; `pictured` tells an
// element in the picture. Null when an element that draws lies above the picture but is
// neither art nor a layer (guides), or the top grows past LIVE_AT_MOST.
function topOf(pictured) {
  const top = [];
  const walk = (parent) => {  // true once it reached the picture
    for (let child = parent.lastElementChild; child; child = child.previousElementSibling) {
      if (child.hasAttribute('data-kelvo-art')) {
        if (pictured(child)) return true;
        top.push(child);
        if (top.length > LIVE_AT_MOST) throw top;
      } else if (child.hasAttribute('data-kelvo-layer-id')) {
        if (walk(child)) return true;
      } else if (!QUIET.has(child.localName)) {
        return true;
      }
    }
    return false;
  };
  try {
    walk($('#art'));
  } catch (thrown) {
    if (thrown === top) return null;
    throw thrown;
  }
  return top.reverse();
}

// Whether the elements of `top` can be drawn apart from the rest: their layers' groups have no
// effect on their elements together, and what they refer to by id (gradients, clips, markers,
// uses) is among them.
function drawableApart(top) {
  const art = $('#art');
  const defined = new Set();
  const wanted = [];
  for (const element of top) {
    // The page's sheet dresses guides; a drawing's own sheet is limited to #art in the page only.
    if (element.matches('style, [data-kelvo-guides]') || element.querySelector('style, [data-kelvo-guides]')) return false;
    for (let group = element.parentNode; group !== art; group = group.parentNode) {
      if (GROUP_EFFECTS.some((name) => group.hasAttribute(name))) return false;
    }
    for (const node of [element, ...element.querySelectorAll('*')]) {
      if (node.id) defined.add(node.id);
      for (const { name, value } of node.attributes) {
        if (name.endsWith('href') && value.startsWith('#')) wanted.push(value.slice(1));
        for (const found of value.matchAll(/url\(\s*['"]?#([^'")\s]+)/g)) wanted.push(found[1]);
      }
    }
  }
  return wanted.every((id) => defined.has(id));
}

// The layer over the art that holds the picture, in the art's own coordinates, before #art;
// made once. The live top is drawn in a layer of the browser's own above it (#art-top), so that
// drawing it again repaints none of the picture.
function pictureLayer() {
  let layer = $('#art-picture');
  if (!layer) {
    layer = document.createElementNS(SVG_NS, 'g');
    layer.id = 'art-picture';
    layer.setAttribute('display', 'none');
    layer.append(document.createElementNS(SVG_NS, 'image'));
    layer.firstChild.setAttribute('preserveAspectRatio', 'none');
    $('#art').before(layer);
    $('#art-top').append(document.createElementNS(SVG_NS, 'svg'));
  }
  return layer;
}
const liveTop = () => (pictureLayer(), $('#art-top').firstChild);

// The live top drawn above the picture: copies of its elements in copies of their layers.
function drawTop(top) {
  const art = $('#art');
  const holder = liveTop();
  if (top.length === 0) {
    holder.replaceChildren();
    return;
  }
  for (const name of ['x', 'y', 'width', 'height', 'viewBox', 'overflow']) holder.setAttribute(name, art.getAttribute(name));
  const parts = [];
  let parent = null;
  let inner = null;
  for (const element of top) {
    if (element.parentNode !== parent) {
      parent = element.parentNode;
      inner = null;
      let outer = null;
      for (let group = parent; group !== art; group = group.parentNode) {
        const copy = group.cloneNode(false);
        copy.removeAttribute('id');
        if (outer) copy.append(outer);
        else inner = copy;
        outer = copy;
      }
      if (outer) parts.push(outer);
    }
    const copy = element.cloneNode(true);
    if (inner) inner.append(copy);
    else parts.push(copy);
  }
  holder.replaceChildren(...parts);
}

// The picture's image at its box in page units.
function placePicture(url, [x, y, width, height]) {
  const image = pictureLayer().firstChild;
  for (const [name, value] of Object.entries({ x, y, width, height, href: url })) image.setAttribute(name, value);
}

function showPicture(shown) {
  pictureLayer().setAttribute('display', shown ? 'inline' : 'none');
  $('#art-top').style.display = shown ? 'block' : 'none';
  $('#art').style.display = shown ? 'none' : '';
}

export function dropPicture(why = 'view') {
  openingOver = true;
  if (!picture) return;
  pictureStats.why = why;
  if (picture.shown) showPicture(false);
  liveTop().replaceChildren();
  pictureLayer().firstChild.removeAttribute('href');
  URL.revokeObjectURL(picture.url);
  picture = null;
  pictureStats.dropped += 1;
}

// The picture of the art but `top`, for the view as it is now; shown once the browser has
// read it, if the answers left it alone meanwhile.
function makePicture(top) {
  const art = $('#art');
  const ids = new Set(elementsById.keys());
  for (const element of top) {
    ids.delete(element.dataset.kelvoArt);
    for (const inner of element.querySelectorAll('[data-kelvo-art]')) ids.delete(inner.dataset.kelvoArt);
  }
  const places = top.map((element) => [element, element.parentNode, element.nextSibling]);
  for (const element of top) element.remove();
  const text = new XMLSerializer().serializeToString(art);
  for (const [element, parent, next] of places.reverse()) parent.insertBefore(element, next);
  // The view's box and a margin: the stage may show a little more than the box.
  const [x, y, width, height] = $('#art-view').getAttribute('viewBox').split(' ').map(Number);
  const box = [x - width / 20, y - height / 20, width * 1.1, height * 1.1];
  // Names the page read with a prefix (inkscape:label) are plain names to it: a picture, read as
  // XML, needs their prefixes declared.
  const prefixes = new Set([...text.matchAll(/[<\s]([A-Za-z_][\w.-]*):[A-Za-z_][\w.-]*/g)].map((found) => found[1]));
  const declared = [...prefixes].filter((prefix) => !['xml', 'xmlns', 'xlink'].includes(prefix)).map((prefix) => ` xmlns:${prefix}="urn:kelvo:${prefix}"`);
  const source = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"${declared.join('')} viewBox="${box.join(' ')}" ` +
                 `width="${box[2]}" height="${box[3]}" preserveAspectRatio="none">${text}</svg>`;
  const made = { ids, viewBox: $('#art-view').getAttribute('viewBox'), url: URL.createObjectURL(new Blob([source], { type: 'image/svg+xml' })), shown: false, top };
  picture = made;
  pictureStats.made += 1;
  const reader = new Image();
  reader.src = made.url;
  reader.decode().then(() => {
    if (picture !== made) return;
    placePicture(made.url, box);
    drawTop(made.top);
    made.shown = true;
    pictureStats.shown += 1;
    showPicture(true);
  }, (e) => { if (picture === made) dropPicture('decode ' + e); });
}

// ---- The host's picture of the drawing at the page's opening (early.js asked for it before the
// state): shown at once at the box it covers when it comes before the live drawing was shown;
// the drawing then goes into #art while it stays (as a picture of every object, with nothing
// live on top), until an answer reaches its art, the view changes or a gesture begins. One of
// an older revision than the drawing's, or one that comes after the live drawing was shown,
// is thrown away.
let openingOver = false;  // the live drawing was shown, or a picture ended

function showOpeningPicture({ blob, about, stage }) {
  if (openingOver || picture) return;
  const { box, view: shown, page, zoom, pixels, revision } = about;
  const made = { ids: null, viewBox: shown.join(' '), url: URL.createObjectURL(blob), shown: false, top: [], opening: true, revision };
  picture = made;
  pictureStats.made += 1;
  // Until the state comes, the view and the page are placed as the picture says.
  if (viewStats.whole === 0) placeView({ width: page[0], height: page[1] }, made.viewBox, pixels, zoom);
  const reader = new Image();
  reader.src = made.url;
  reader.decode().then(() => {
    if (picture !== made) return;
    placePicture(made.url, box);
    made.shown = true;
    pictureStats.shown += 1;
    pictureStats.opened += 1;
    showPicture(true);
    // Its pixels are the stage's: on a stage of another size (a dialog docked beside it) it
    // would be drawn blurred.
    const resized = new ResizeObserver(([{ contentRect }]) => {
      if (picture !== made) resized.disconnect();
      else if (Math.abs(contentRect.width - stage[0]) > 0.5 || Math.abs(contentRect.height - stage[1]) > 0.5) dropPicture('resized');
    });
    resized.observe($('#stage'));
    if (window.kelvoFirstShown === undefined) {
      window.kelvoFirstShown = null;
      afterFrame(() => { window.kelvoFirstShown ||= performance.now(); });
    }
  }, (e) => { if (picture === made) dropPicture('decode ' + e); });
}
window.kelvoEarly?.picture?.then((answer) => { if (answer) showOpeningPicture(answer); });

// After a patch went into #art: the picture follows it (its live top redrawn) or ends; a patch
// that only placed elements on top of a large drawing starts one.
function followPicture(ops) {
  const placed = new Set();
  for (const op of ops) if (op[0] === 'p') placed.add(elementOf(op[1]));
  if (picture) {
    const touched = (id) => picture.ids.has(String(id));
    for (const op of ops) {
      // An attribute change names its objects as runs of ids.
      const reaches = op[0] === 'a' ? !everyIdOfRuns(op[2], (id) => !touched(id)) : touched(op[1]);
      if (reaches) { dropPicture('reached'); return; }
    }
    const top = topOf((element) => picture.ids.has(element.dataset.kelvoArt));
    const onTop = top && new Set(top);
    if (!top || [...placed].some((element) => !onTop.has(element)) || !drawableApart(top)) { dropPicture(top ? 'apart' : 'top'); return; }
    picture.top = top;
    if (picture.shown) drawTop(top);
    return;
  }
  if (placed.size === 0 || placed.has(null) || elementsById.size < PICTURE_AT_LEAST) return;
  // The page's style sheet dresses the guides, the drawing's own sheet its elements: not in a picture.
  if ($('#art').querySelector('style, [data-kelvo-guides]')) return;
  const top = topOf((element) => !placed.has(element));
  if (!top || top.length !== placed.size || !drawableApart(top)) return;
  makePicture(top);
}
