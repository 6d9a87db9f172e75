// Asks for the studio's state before the page's modules load: with a large drawing most of the
// opening is the host's answer, and it comes while they load. studio.js takes the answer.
window.kelvoEarly = (() => {
  const client = crypto.randomUUID();
  const claim = fetch('/api/claim', {
    method: 'POST',
    headers: { 'X-Kelvo': '1', 'Content-Type': 'application/json' },
    body: JSON.stringify({ client }),
  });
  claim.catch(() => {});
  return { client, claim };
})();
