import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { buildDir } from './desktop';

const run = promisify(execFile);
const probeBinary = join(buildDir, 'tests/fakes/kelo-screen-saver-probe');

/** How a display's X screen saver and DPMS stand, seen from outside Kelo. */
export interface ScreenSaverReading {
  /** Whether the saver comes on once the display idles past a one-second timeout. */
  saver: 'on' | 'off';
  dpms: 'absent' | 'on' | 'off';
}

/** Reads the screen saver of `display`; takes a second and a half. */
export async function screenSaver(display: string): Promise<ScreenSaverReading> {
  const { stdout } = await run(probeBinary, [], {
    env: { PATH: process.env['PATH'], DISPLAY: display },
  });
  const match = /^saver=(on|off) dpms=(absent|on|off)$/m.exec(stdout);
  if (!match) throw new Error(`unexpected screen saver probe output: ${stdout}`);
  return {
    saver: match[1] as ScreenSaverReading['saver'],
    dpms: match[2] as ScreenSaverReading['dpms'],
  };
}
