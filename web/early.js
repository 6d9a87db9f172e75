// Asks for the studio's state before the page's modules load: with a large drawing most of the
// opening is the host's answer, and it comes while they load. studio.js takes the answer.
// First (the host answers in order) a picture of the drawing for the stage's device pixels: a
// large drawing is shown as that picture long before the browser has drawn it
// live (view.js). Run at the end of the page's body, where the stage has its size.
window.kelvoEarly = (() => {
  const client = crypto.randomUUID();
  const ratio = window.devicePixelRatio || 1;
  const stage = document.getElementById('stage')?.getBoundingClientRect();
  const [shownWidth, shownHeight] = stage?.width > 0 ? [stage.width, stage.height] : [window.innerWidth, window.innerHeight];
  const width = Math.min(4096, Math.max(1, Math.round(shownWidth * ratio)));
  const height = Math.min(4096, Math.max(1, Math.round(shownHeight * ratio)));
  const asked = fetch(`/api/picture?pixels=${width},${height}`, { headers: { 'X-Kelvo': '1' } });
  const picture = asked.then(async (answer) => {
    if (answer.status !== 200) return null;
    return { about: JSON.parse(answer.headers.get('X-Kelvo-Picture')), blob: await answer.blob(), stage: [shownWidth, shownHeight] };
  }).catch(() => null);
  // Once the picture is answered (its pixels still on the way): two requests sent at once may
  // reach the host in either order.
  const claim = asked.catch(() => null).then(() => fetch('/api/claim', {
    method: 'POST',
    headers: { 'X-Kelvo': '1', 'Content-Type': 'application/json' },
    body: JSON.stringify({ client }),
  }));
  claim.catch(() => {});
  return { client, claim, picture };
})();
