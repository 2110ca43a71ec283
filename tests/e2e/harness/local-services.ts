import { createServer } from 'node:net';

import { type Child, start } from './processes';

/** A TCP port on the loopback address that nothing listens on right now. */
export function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => resolvePort(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

/** A dbus-daemon of our own, with the address it listens on. */
export async function privateBus(name: string): Promise<{ child: Child; address: string }> {
  const child = start(name, 'dbus-daemon', [
    '--session',
    '--nofork',
    '--print-address=1',
    '--address=unix:tmpdir=/tmp',
  ]);
  return { child, address: await child.lineMatching(/^unix:/) };
}
