// The studio's own page while slow clients hold connections: the time the page's files and state
// take to be answered, alone and while 0 to 400 clients send request heads one byte at a time,
// and the time from SIGTERM to exit while they hold on.
//
//   node bench/studio/slow_clients.mjs [build folder]     (make bench runs it)
//
// Measured on the shared two-core machine (slowest of five rounds, ms, for / studio.js
// studio.css /api/state): no slow clients 7.8 2.6 1.2 1.9; 8: 1.1 1.0 1.0 0.9; 200: 3.1 1.7 1.2
// 1.2; 400: 9.1 2.8 1.1 2.5; SIGTERM with 200 slow clients: exit 0 after 70 ms. The server it
// replaced (a pool of eight threads) did not answer / within 10 s while 8 clients sent their heads
// a byte every 2 s, and was still running 5 s after SIGTERM.
import { once } from 'node:events';
import path from 'node:path';

process.env.KELVO_BUILD_DIR ||= path.resolve(process.argv[2] || 'build');
const { startStudio } = await import('../../tests/browser/harness.js');
const { pageTimes, slowClients } = await import('../../tests/studio/clients.js');

const ROUNDS = 5;
const studio = await startStudio([]);
for (const count of [0, 8, 200, 400]) {
  const slow = await slowClients(studio, count, 500);
  const rounds = [];
  for (let i = 0; i < ROUNDS; i += 1) rounds.push(await pageTimes(studio));
  const worst = Object.fromEntries(Object.keys(rounds[0]).map((key) => [key, Math.max(...rounds.map((round) => round[key]))]));
  console.log(`${String(count).padStart(3)} slow clients (${slow.open()} still open): slowest of ${ROUNDS} in ms ${JSON.stringify(worst)}`);
  slow.close();
}
const slow = await slowClients(studio, 200, 2000);
const started = performance.now();
studio.child.kill('SIGTERM');
const [code] = await once(studio.child, 'exit');
console.log(`SIGTERM with 200 slow clients: exit ${code} after ${Math.round(performance.now() - started)} ms`);
slow.close();
