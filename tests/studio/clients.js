// Clients of a running studio for the server's tests and benchmark: the page's own requests (with
// the token, its origin and its header), raw requests written byte for byte, and slow clients.
import http from 'node:http';
import net from 'node:net';

// The studio's host name and port to connect to (an IPv6 address without its brackets).
const where = (studio) => {
  const url = new URL(studio.origin);
  return { host: url.hostname.replace(/^\[|\]$/g, ''), port: Number(url.port), url };
};

// The cookie the printed address sets: the token under a name of the studio's port.
export const tokenCookie = (studio) => `kelvo-token-${where(studio).port}=${studio.token}`;

// A request as the studio's page makes it; `headers` replace or add to the page's.
export function pageRequest(studio, method, path, { body, headers = {}, client = 'tests' } = {}) {
  const { host, port } = where(studio);
  const text = body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify({ client, ...body });
  const sent = {
    Cookie: tokenCookie(studio),
    ...(method === 'GET' ? {} : { Origin: studio.origin, 'X-Kelvo': '1', 'Content-Type': 'application/json' }),
    ...headers,
  };
  for (const [name, value] of Object.entries(sent)) if (value === undefined) delete sent[name];
  const target = method === 'GET' && !path.includes('client=') ? `${path}${path.includes('?') ? '&' : '?'}client=${client}` : path;
  return new Promise((resolve, reject) => {
    const request = http.request({ host, port, method, path: target, headers: sent, agent: false }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString() }));
    });
    request.on('error', reject);
    request.end(text);
  });
}

export async function pageJson(studio, method, path, options) {
  const answer = await pageRequest(studio, method, path, options);
  return { ...answer, json: answer.body ? JSON.parse(answer.body) : null };
}

// Writes `text` (a string, or a function given the socket to write with) to the studio and
// resolves with the status of what comes back (0: nothing) once it closes or `timeout` passes.
export function rawRequest(studio, text, { timeout = 10000 } = {}) {
  const { host, port } = where(studio);
  return new Promise((resolve) => {
    const socket = net.connect(port, host);
    let received = '';
    const done = () => {
      clearTimeout(timer);
      socket.destroy();
      const status = Number((received.match(/^HTTP\/1\.1 (\d+)/) || [0, 0])[1]);
      resolve({ status, body: received.slice(received.indexOf('\r\n\r\n') + 4), closed: true });
    };
    const timer = setTimeout(done, timeout);
    socket.on('data', (chunk) => { received += chunk; });
    socket.on('end', done);
    socket.on('error', done);
    socket.on('connect', async () => {
      try {
        if (typeof text === 'function') await text(socket);
        else socket.write(text);
      } catch { /* the studio closed it: what it answered is read all the same */ }
    });
  });
}

// `count` connections that send a request's head one byte every `interval` ms and never finish.
// Resolves once every one is connected; `close()` ends them all.
export async function slowClients(studio, count, interval = 500) {
  const { host, port, url } = where(studio);
  const head = `GET / HTTP/1.1\r\nHost: ${url.host}\r\nX-Slow: ${'x'.repeat(4000)}\r\n`;
  const sockets = [];
  const timers = [];
  await Promise.all(Array.from({ length: count }, () => new Promise((resolve) => {
    const socket = net.connect(port, host, resolve);
    socket.on('error', () => {});
    socket.on('close', resolve);
    let at = 0;
    timers.push(setInterval(() => { if (!socket.destroyed && at < head.length) socket.write(head[at++]); }, interval));
    sockets.push(socket);
  })));
  return {
    open: () => sockets.filter((socket) => !socket.destroyed).length,
    close() {
      for (const timer of timers) clearInterval(timer);
      for (const socket of sockets) socket.destroy();
    },
  };
}

// The ms the page's files and state take to be answered (each in full).
export async function pageTimes(studio) {
  const times = {};
  for (const path of ['/', '/studio.js', '/studio.css', '/api/state']) {
    const started = performance.now();
    const answer = await pageRequest(studio, 'GET', path);
    if (answer.status !== 200) throw new Error(`${path} answered ${answer.status}: ${answer.body.slice(0, 200)}`);
    times[path] = Math.round((performance.now() - started) * 10) / 10;
  }
  return times;
}
