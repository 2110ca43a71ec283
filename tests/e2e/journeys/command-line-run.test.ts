import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  IDLE_MENU,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuShows,
  startWaitingCommand,
  timeLeft,
} from '../harness/journey';
import { waitFor } from '../harness/processes';

const idle = (labels: string[]) => JSON.stringify(labels) === JSON.stringify(IDLE_MENU);
const KEPT_AWAKE_BY_SH = 'Kept awake by 1 command';

describe('kelo run with Kelo running', () => {
  const kelo = keloForEachTest();

  it('lists the command in the menu and holds its inhibitor exactly while the command runs', async () => {
    const { desktop: d, menu } = await kelo.ready();
    // The command waits for the test's word, then ends with a status of its own.
    const { run, release } = startWaitingCommand(d, [], 'echo done; exit 7');
    const labels = await menuShows(menu, 'the command', (l) => l.includes(KEPT_AWAKE_BY_SH));
    // The command's hold is its own: the person's run is not started for it.
    expect(labels[0]).toBe('(Kelo is not running)');
    expect(timeLeft(labels)).toBeUndefined();
    expect((await menu.submenu(KEPT_AWAKE_BY_SH)).map((row) => row.label)).toEqual(['sh']);
    // Without --display only the system is kept awake.
    await heldBecomes(d, [SYSTEM_INHIBITOR]);
    expect(run.running).toBe(true);

    release();
    expect(await run.exitWithin(20000)).toEqual({ code: 7, signal: null });
    expect(run.stdout.join('')).toBe('done\n');
    await heldBecomes(d, []);
    await menuShows(menu, 'the idle menu', idle);
  });

  it.each([
    // A wrapper ends as its command did, so the shell sees the signal.
    ['the command is killed', 'SIGKILL', 'command', { code: null, signal: 'SIGKILL' }],
    ['kelo run itself is killed', 'SIGKILL', 'kelo', { code: null, signal: 'SIGKILL' }],
    ['kelo run is interrupted', 'SIGINT', 'kelo', { code: null, signal: 'SIGINT' }],
    ['kelo run is terminated', 'SIGTERM', 'kelo', { code: null, signal: 'SIGTERM' }],
  ] as const)('releases the hold when %s', async (_, signal, target, ending) => {
    const { desktop: d, menu } = await kelo.ready();
    const pidFile = join(d.home, 'pid');
    const run = d.startCommand([
      'run',
      '--display',
      '--',
      'sh',
      '-c',
      `echo $$ > "${pidFile}"; exec sleep 600`,
    ]);
    await heldBecomes(d, [SYSTEM_INHIBITOR, 'screensaver|Kelo|Kelo - Keep Display Awake']);
    await menuShows(menu, 'the command', (l) => l.includes(KEPT_AWAKE_BY_SH));
    const commandPid = await waitFor('the command', () =>
      existsSync(pidFile) && readFileSync(pidFile, 'utf8').endsWith('\n')
        ? Number(readFileSync(pidFile, 'utf8'))
        : undefined,
    );
    if (target === 'command') process.kill(commandPid, signal);
    else run.process.kill(signal);
    expect(await run.exitWithin(20000)).toEqual(ending);
    await heldBecomes(d, []);
    await menuShows(menu, 'the idle menu', idle);
  });

  it('passes on 127 for a missing command and starts no run', async () => {
    const { desktop: d } = await kelo.ready();
    const missing = await d.command(['run', '--', 'no-such-command-here']);
    expect(missing.code).toBe(127);
    expect(missing.stderr).toMatch(/no-such-command-here/);
    expect(await d.taken()).toEqual([]);
  });
});
