import { describe, expect, it } from 'vitest';

import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  IDLE_MENU,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuShows,
  controllerStatus,
  storedSettings,
  timeLeft,
} from '../harness/journey';
import type { PanelMenu } from '../harness/panel-menu';
import { holdsFor } from '../harness/processes';

const KEEP_AWAKE = 'Keep awake for...';
const PREVENT_DISPLAY_SLEEP = 'Prevent display sleep';

/** The menu of a run, with the time-left row when there is one. */
function runningMenu(labels: string[]): boolean {
  const rest = labels.filter((label) => !label.startsWith('(Time left: '));
  return (
    JSON.stringify(rest) ===
    JSON.stringify(['(Kelo is running)', '---', 'Stop Kelo', ...IDLE_MENU.slice(3)])
  );
}

/** Waits for the time-left row under the status row and returns its seconds. */
async function timeLeftRow(menu: PanelMenu, below = Infinity): Promise<number> {
  const labels = await menuShows(
    menu,
    'a time-left row',
    (l) => runningMenu(l) && (timeLeft(l) ?? Infinity) < below,
  );
  expect(labels[1]).toMatch(/^\(Time left: /);
  return timeLeft(labels) ?? NaN;
}

async function displayMark(menu: PanelMenu): Promise<boolean | undefined> {
  return (await menu.submenu('Preferences')).find((row) => row.label === PREVENT_DISPLAY_SLEEP)
    ?.checked;
}

describe('keeping the computer awake from the tray menu', () => {
  const kelo = keloForEachTest();

  it('starts indefinitely, then for one hour, then stops; the display is kept on only while ticked', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const controller = d.controller();

    await menu.clickIn(KEEP_AWAKE, 'Indefinitely');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    await menuShows(menu, 'the running menu', runningMenu);
    expect(await controllerStatus(controller)).toMatchObject({ running: true, duration: 0 });
    // An unlimited run has no countdown. Nothing announces a row that never comes: the menu
    // is watched for more than two of the 500 ms ticks that would add it.
    await holdsFor(
      'no time-left row',
      async () => timeLeft(await menu.labels()) === undefined,
      1200,
    );
    expect(timeLeft(await menu.labels())).toBeUndefined();

    // "1 hour" ends the unlimited run and starts a timed one: both inhibitors are taken anew.
    const takenBefore = (await d.taken()).length;
    await menu.clickIn(KEEP_AWAKE, '1 hour');
    const first = await timeLeftRow(menu);
    expect(first).toBeGreaterThanOrEqual(3598);
    expect(first).toBeLessThanOrEqual(3600);
    expect(await timeLeftRow(menu, first)).toBeLessThan(first);
    expect(await d.held()).toEqual([SYSTEM_INHIBITOR, DISPLAY_INHIBITOR].sort());
    expect((await d.taken()).slice(takenBefore).sort()).toEqual(
      [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR].sort(),
    );
    expect(await controllerStatus(controller)).toMatchObject({ running: true, duration: 3600 });

    await menu.click('Stop Kelo');
    await heldBecomes(d, []);
    await menuShows(
      menu,
      'the idle menu',
      (labels) => JSON.stringify(labels) === JSON.stringify(IDLE_MENU),
    );

    // Unticked, a run holds only the system inhibitor.
    await menu.clickIn('Preferences', PREVENT_DISPLAY_SLEEP);
    await storedSettings(d.home, (settings) => settings['keepDisplayOn'] === false);
    expect(await displayMark(menu)).toBe(false);
    await menu.clickIn(KEEP_AWAKE, '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR]);
    await timeLeftRow(menu);
    await menu.click('Stop Kelo');
    await heldBecomes(d, []);
  });

  it('unticking "Prevent display sleep" during a run lets the display sleep and keeps the time left', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const controller = d.controller();

    await menu.clickIn(KEEP_AWAKE, '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    // Let some time pass, so that the time carried over differs from a fresh hour.
    const before = await timeLeftRow(menu, 3598);
    const takenBefore = (await d.taken()).length;

    await menu.clickIn('Preferences', PREVENT_DISPLAY_SLEEP);
    await heldBecomes(d, [SYSTEM_INHIBITOR]);
    // The run was started again: one new system inhibitor and no display one.
    expect((await d.taken()).slice(takenBefore)).toEqual([SYSTEM_INHIBITOR]);
    expect(await displayMark(menu)).toBe(false);

    const status = await controllerStatus(controller);
    expect(status.running).toBe(true);
    expect(status.duration).toBeLessThanOrEqual(before);
    expect(status.duration).toBeGreaterThanOrEqual(before - 3);
    const after = await timeLeftRow(menu);
    expect(after).toBeLessThanOrEqual(before);
    expect(after).toBeGreaterThanOrEqual(before - 4);
  });
});
