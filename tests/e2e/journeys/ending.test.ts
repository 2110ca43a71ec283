import { readFileSync, readdirSync } from 'node:fs';

import { describe, expect, it } from 'vitest';

import type { KeloDesktop } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuShows,
  storeFile,
} from '../harness/journey';
import type { PanelMenu } from '../harness/panel-menu';
import { waitFor } from '../harness/processes';

const PREVENT_DISPLAY_SLEEP = 'Prevent display sleep';

/** How the process ended, or 'still running' when it has not within ten seconds. */
function ending(desktop: KeloDesktop) {
  return desktop.kelo.exitWithin(10_000);
}

/** The parent of each live process, from /proc; zombies count as gone. */
function parents(): Map<number, number> {
  const out = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (state !== 'Z') out.set(Number(entry), Number(ppid));
    } catch {
      // ended while being read
    }
  }
  return out;
}

/** Every live process started, directly or not, by `root`. */
function descendants(root: number): number[] {
  const all = parents();
  const found: number[] = [];
  const queue = [root];
  while (queue.length > 0) {
    const pid = queue.shift()!;
    for (const [child, parent] of all) {
      if (parent !== pid) continue;
      found.push(child);
      queue.push(child);
    }
  }
  return found;
}

const stillLive = (pids: number[]) => {
  const live = parents();
  return pids.filter((pid) => live.has(pid));
};

async function runWithDisplay(d: KeloDesktop, menu: PanelMenu): Promise<void> {
  await menu.clickIn('Keep awake for...', '1 hour');
  await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
  await menuShows(menu, 'the running menu', (labels) => labels[0] === '(Kelo is running)');
}

describe('ending Kelo during a run', () => {
  const kelo = keloForEachTest();

  it('Quit in the menu releases the inhibitors and exits with code 0', async () => {
    const { desktop: d, menu } = await kelo.ready();
    await runWithDisplay(d, menu);
    await menu.click('Quit');
    expect(await ending(d)).toEqual({ code: 0, signal: null });
    expect(await d.held()).toEqual([]);
  });

  it.each(['SIGINT', 'SIGTERM', 'SIGHUP'] as const)(
    '%s right after a setting changed: exit 0, inhibitors released, the change on disk, no helper left',
    async (signal) => {
      const { desktop: d, menu } = await kelo.ready();
      await runWithDisplay(d, menu);
      // The popover process and its web engine helpers must end with Kelo too.
      (await d.popover('/')).close();
      const helpers = descendants(d.kelo.process.pid!);
      expect(helpers.length).toBeGreaterThan(0);

      await menu.clickIn('Preferences', PREVENT_DISPLAY_SLEEP);
      await waitFor('the unchecked mark', async () =>
        (await menu.submenu('Preferences')).some(
          (row) => row.label === PREVENT_DISPLAY_SLEEP && !row.checked,
        )
          ? true
          : undefined,
      );
      d.kelo.process.kill(signal);

      expect(await ending(d)).toEqual({ code: 0, signal: null });
      expect(await d.held()).toEqual([]);
      const stored = JSON.parse(readFileSync(storeFile(d.home), 'utf8')) as Record<string, unknown>;
      expect(stored['keepDisplayOn']).toBe(false);
      await waitFor('the helper processes to end', () =>
        stillLive(helpers).length === 0 ? true : undefined,
      );
    },
  );

  it('SIGKILL: the system releases the inhibitors', async () => {
    const { desktop: d, menu } = await kelo.ready();
    await runWithDisplay(d, menu);
    d.kelo.process.kill('SIGKILL');
    expect(await ending(d)).toEqual({ code: null, signal: 'SIGKILL' });
    await heldBecomes(d, []);
  });
});
