import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { describe, expect, it } from 'vitest';

import type { KeloDesktop } from '../harness/desktop';
import { keloForEachTest, type ReadyKelo } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  IDLE_MENU,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuShows,
  startWaitingCommand,
} from '../harness/journey';
import { start, waitFor } from '../harness/processes';

const run = promisify(execFile);

/** The person's run (or a command's own hold taken by `kelo run` itself) without the display. */
const RUN_OR_OWN_HOLD = SYSTEM_INHIBITOR;

interface Status {
  running: boolean;
  duration: number;
  seconds_left: number;
  commands: string[];
}

async function status(d: KeloDesktop): Promise<Status> {
  const answer = await d.command(['status', '--json']);
  expect(answer).toMatchObject({ code: 0, stderr: '' });
  const parsed = JSON.parse(answer.stdout) as Partial<Status>;
  // A Kelo that lists no commands has none to list.
  return { ...parsed, commands: parsed.commands ?? [] } as Status;
}

/** Waits until `kelo status` lists exactly these commands. */
async function commandsListed(d: KeloDesktop, commands: string[]): Promise<void> {
  let last: string[] = [];
  try {
    await waitFor(`the commands ${JSON.stringify(commands)}`, async () => {
      last = (await status(d)).commands;
      return JSON.stringify(last) === JSON.stringify(commands) ? true : undefined;
    });
  } catch (error) {
    throw new Error(`${(error as Error).message}; listed: ${JSON.stringify(last)}`, {
      cause: error,
    });
  }
}

/** Checks `holds` at every look for `ms`: what must not change does not. */
async function holdsFor(ms: number, holds: () => Promise<void>): Promise<void> {
  const until = Date.now() + ms;
  do {
    await holds();
    await new Promise((resolve) => setTimeout(resolve, 250));
  } while (Date.now() < until);
}

/** `Start` with variant options, which dbus-send cannot write; gdbus gives up after `timeoutS`. */
async function gdbusStart(
  d: KeloDesktop,
  seconds: number,
  options: string,
  timeoutS: number,
): Promise<{ ok: boolean; output: string }> {
  try {
    const { stdout } = await run('gdbus', [
      'call',
      '--address',
      d.sessionBus,
      '--dest',
      'app.kelo.Kelo',
      '--object-path',
      '/app/kelo/Kelo',
      '--method',
      'app.kelo.Kelo1.Start',
      '--timeout',
      String(timeoutS),
      String(seconds),
      options,
    ]);
    return { ok: true, output: stdout };
  } catch (error) {
    return { ok: false, output: String((error as { stderr?: string }).stderr ?? error) };
  }
}

const commandsRow = (labels: string[]) => labels.find((label) => label.startsWith('Kept awake by'));

interface Row {
  /** What was done, as the report tried it. */
  done: string;
  /** The sound outcome. */
  outcome: string;
  check: (kelo: ReadyKelo) => Promise<void>;
}

const ROWS: Row[] = [
  {
    done: '`kelo start 2h`, then `kelo run -- sleep 2`',
    outcome: "the person's 2-hour run goes on after the command",
    check: async ({ desktop: d }) => {
      expect((await d.command(['start', '2h'])).code).toBe(0);
      expect((await d.command(['run', '--', 'sleep', '2'])).code).toBe(0);
      const after = await status(d);
      expect(after).toMatchObject({ running: true, duration: 7200, commands: [] });
      expect(after.seconds_left).toBeGreaterThan(7200 - 30);
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    },
  },
  {
    done: '`kelo start 1h && kelo run -- sleep 2` in the same second, then `kelo start 30m`',
    outcome: 'the 1-hour run stays the person’s own, and the 30-minute run is not cut short',
    check: async ({ desktop: d }) => {
      expect((await d.command(['start', '1h'])).code).toBe(0);
      expect((await d.command(['run', '--', 'sleep', '2'])).code).toBe(0);
      expect(await status(d)).toMatchObject({ running: true, duration: 3600, commands: [] });
      expect((await d.command(['start', '30m'])).code).toBe(0);
      await holdsFor(3000, async () => {
        expect(await status(d)).toMatchObject({ running: true, duration: 1800 });
      });
    },
  },
  {
    done: '`kelo run -- sleep 3 &`, then "Prevent display sleep" toggled in the menu',
    outcome: 'nothing runs after the command ends',
    check: async ({ desktop: d, menu }) => {
      const command = d.startCommand(['run', '--', 'sleep', '3']);
      await menuShows(menu, 'the command', (labels) => commandsRow(labels) !== undefined);
      await menu.clickIn('Preferences', 'Prevent display sleep');
      expect(await command.exitWithin(20000)).toEqual({ code: 0, signal: null });
      await heldBecomes(d, []);
      expect(await status(d)).toMatchObject({ running: false, commands: [] });
      await menuShows(menu, 'the idle menu', (labels) => labels[0] === IDLE_MENU[0]);
    },
  },
  {
    done: '`kelo run -- sleep 120 &`, then a second `kelo run` that ends first',
    outcome: 'the first command is still kept awake, and listed, when the second ends',
    check: async ({ desktop: d, menu }) => {
      const first = d.startCommand(['run', '--', 'sleep', '120']);
      await commandsListed(d, ['sleep']);
      const { run: second, release } = startWaitingCommand(d);
      await commandsListed(d, ['sleep', 'sh']);
      await menuShows(menu, 'both commands', (l) => commandsRow(l) === 'Kept awake by 2 commands');
      expect((await menu.submenu('Kept awake by 2 commands')).map((row) => row.label)).toEqual([
        'sleep',
        'sh',
      ]);
      expect((await d.command(['status'])).stdout).toContain(
        'Kept awake by 2 commands:\n  sleep\n  sh\n',
      );
      await heldBecomes(d, [RUN_OR_OWN_HOLD, RUN_OR_OWN_HOLD]);

      release();
      expect(await second.exitWithin(20000)).toEqual({ code: 0, signal: null });
      await commandsListed(d, ['sleep']);
      await heldBecomes(d, [RUN_OR_OWN_HOLD]);
      await menuShows(menu, 'one command', (l) => commandsRow(l) === 'Kept awake by 1 command');
      expect(first.running).toBe(true);

      first.process.kill('SIGTERM');
      await first.exitWithin(20000);
      await heldBecomes(d, []);
      await commandsListed(d, []);
    },
  },
  {
    done: '`Start 0 {bound: true}` from a caller that leaves before the answer',
    outcome: 'nothing is held once the late grant comes',
    check: async ({ desktop: d }) => {
      // logind answers after the caller has given up and left the bus.
      await d.setInhibitDelay('logind', 2500);
      const call = await gdbusStart(d, 0, "{'bound': <true>}", 1);
      expect(call.ok).toBe(false);
      await waitFor('the late grant', async () =>
        (await d.taken()).some((taken) => taken.includes('Keep System Awake for'))
          ? true
          : undefined,
      );
      await heldBecomes(d, []);
      await holdsFor(2000, async () => {
        expect(await d.held()).toEqual([]);
      });
      expect(await status(d)).toMatchObject({ running: false, commands: [] });
    },
  },
  {
    done: '`kelo run` killed at once, or once Kelo lists it',
    outcome: 'nothing is held and nothing listed',
    check: async ({ desktop: d }) => {
      const atOnce = d.startCommand(['run', '--', 'sleep', '600']);
      atOnce.process.kill('SIGKILL');
      await atOnce.exitWithin(20000);
      const listed = d.startCommand(['run', '--', 'sleep', '600']);
      await commandsListed(d, ['sleep']);
      listed.process.kill('SIGKILL');
      await listed.exitWithin(20000);
      await heldBecomes(d, []);
      await commandsListed(d, []);
      expect(await status(d)).toMatchObject({ running: false });
    },
  },
  {
    done: '`kelo run -- sleep 60 &`, then the tray program is killed',
    outcome: 'the command stays kept awake by kelo run’s own hold',
    check: async ({ desktop: d }) => {
      const command = d.startCommand(['run', '--display', '--', 'sleep', '60']);
      await commandsListed(d, ['sleep']);
      await heldBecomes(d, [RUN_OR_OWN_HOLD, DISPLAY_INHIBITOR]);
      d.kelo.process.kill('SIGKILL');
      await d.kelo.exited;
      await holdsFor(2000, async () => {
        expect(await d.held()).toEqual([DISPLAY_INHIBITOR, RUN_OR_OWN_HOLD].sort());
      });
      expect(command.running).toBe(true);
      command.process.kill('SIGTERM');
      await command.exitWithin(20000);
      await heldBecomes(d, []);
    },
  },
  {
    done: 'a slow screen saver service and 20 `Start` calls whose callers gave up (1 s timeout)',
    outcome:
      'the excess is refused at once, the abandoned ones are never carried out, and the state settles',
    check: async ({ desktop: d }) => {
      await d.setInhibitDelay('screensaver', 4000);
      const monitor = start('dbus-monitor', 'dbus-monitor', [
        '--address',
        d.sessionBus,
        "type='signal',interface='app.kelo.Kelo1',member='StateChanged'",
      ]);
      try {
        await monitor.lineMatching(/NameAcquired/);
        const began = Date.now();
        const calls = await Promise.all(
          Array.from({ length: 20 }, (_, i) => gdbusStart(d, 60 + i, '{}', 1)),
        );
        expect(Date.now() - began).toBeLessThan(10000);
        const busy = calls.filter((call) => call.output.includes('app.kelo.Kelo1.Error.Busy'));
        expect(busy.length).toBeGreaterThanOrEqual(20 - 1 - 4);

        // At most the one request that was already being carried out when its caller left.
        const signals = () => monitor.output.join('\n').split('member=StateChanged').length - 1;
        await waitFor(
          'the state to settle',
          async () => {
            const before = signals();
            await new Promise((resolve) => setTimeout(resolve, 6000));
            return signals() === before ? true : undefined;
          },
          30000,
        );
        const runs = (await d.taken()).filter((taken) => taken === SYSTEM_INHIBITOR);
        expect(runs.length).toBeLessThanOrEqual(1);
        expect(signals()).toBeLessThanOrEqual(2);
      } finally {
        await monitor.stop();
      }
    },
  },
  {
    done: '`kelo start 2h`, then a start that the power service refuses',
    outcome: 'the 2-hour run is held as it was, and the refusal says why',
    check: async ({ desktop: d }) => {
      expect((await d.command(['start', '2h'])).code).toBe(0);
      await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
      await d.refuseNextInhibit('logind');
      const refused = await d.command(['start', '30m']);
      expect(refused.code).toBe(1);
      expect(refused.stderr).toMatch(/cannot keep the computer awake: .*(refused|not permitted)/i);
      expect(await status(d)).toMatchObject({ running: true, duration: 7200 });
      expect(await d.held()).toEqual([DISPLAY_INHIBITOR, SYSTEM_INHIBITOR].sort());
      // Nothing of the old run was given back on the way.
      expect((await d.taken()).filter((taken) => taken === SYSTEM_INHIBITOR)).toHaveLength(1);
    },
  },
];

describe('commands and the person’s run keep the computer awake together', () => {
  const kelo = keloForEachTest();

  it.each(ROWS.map((row) => [row.done, row.outcome, row] as const))(
    '%s: %s',
    async (_done, _outcome, row) => {
      await row.check(await kelo.ready());
    },
  );
});
