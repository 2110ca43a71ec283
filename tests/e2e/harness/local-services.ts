import { createServer } from 'node:net';
import { join } from 'node:path';

import { type Child, start, waitFor } from './processes';
import { X11Screen } from './x11';

/**
 * Waits until the X server on `display` takes a client, so that nothing started next can find
 * it not yet there; fails with the server's own output if it ended instead.
 */
async function xServerAnswers(display: string, server: Child): Promise<void> {
  const screen = new X11Screen(display);
  await waitFor(`the X server ${display} to take a client`, async () => {
    if (!server.running) throw new Error(`${server.name} ended:\n${server.output.join('\n')}`);
    return (await screen.answers()) ? true : undefined;
  });
}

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
async function privateBus(name: string): Promise<{ child: Child; address: string }> {
  const child = start(name, 'dbus-daemon', [
    '--session',
    '--nofork',
    '--print-address=1',
    '--address=unix:tmpdir=/tmp',
  ]);
  return { child, address: await child.lineMatching(/^unix:/) };
}

/** A virtual display and private system and session buses, for one program under test. */
export interface PrivateSession {
  systemBus: string;
  sessionBus: string;
  /** Everything the program sees: the display, the buses, and `home` for all its folders. */
  env: NodeJS.ProcessEnv;
}

/**
 * Starts Xvfb and the two buses. Each process goes to `keep` as soon as it runs, so the caller
 * can end it even when a later step fails.
 */
export async function privateSession(
  home: string,
  lang: string,
  keep: (child: Child) => void,
): Promise<PrivateSession> {
  const xvfb = start('Xvfb', 'Xvfb', [
    '-displayfd',
    '1',
    '-screen',
    '0',
    '1280x800x24',
    '-nolisten',
    'tcp',
  ]);
  keep(xvfb);
  const display = `:${(await xvfb.lineMatching(/^\d+$/)).trim()}`;
  await xServerAnswers(display, xvfb);
  const system = await privateBus('system bus');
  keep(system.child);
  const session = await privateBus('session bus');
  keep(session.child);
  return {
    systemBus: system.address,
    sessionBus: session.address,
    env: {
      PATH: process.env['PATH'],
      HOME: home,
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_DATA_HOME: join(home, '.local/share'),
      XDG_CACHE_HOME: join(home, '.cache'),
      XDG_RUNTIME_DIR: home,
      DISPLAY: display,
      QT_QPA_PLATFORM: 'xcb',
      DBUS_SYSTEM_BUS_ADDRESS: system.address,
      DBUS_SESSION_BUS_ADDRESS: session.address,
      LANG: lang,
    },
  };
}
