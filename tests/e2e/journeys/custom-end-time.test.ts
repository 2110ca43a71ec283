import { describe, expect, it } from 'vitest';

import type { CdpPage } from '../harness/cdp';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuShows,
  controllerStatus,
  timeLeft,
} from '../harness/journey';
import {
  clickElement,
  clickStartOf,
  readElement,
  typeKeys,
  type ElementPath,
} from '../harness/page-input';
import { waitFor } from '../harness/processes';

const PAGE = ['app-root', 'app-caffeinate-control'];
const CALENDAR = [...PAGE, 'app-month-calendar'];
const TIME_FIELD = [...PAGE, 'input.time'];
const START_BUTTON = [...PAGE, 'button.primary'];

function dayKey(date: Date): number {
  return date.getFullYear() * 10_000 + (date.getMonth() + 1) * 100 + date.getDate();
}

async function pageVisible(page: CdpPage, visible: boolean): Promise<void> {
  await waitFor(visible ? 'the popover' : 'the popover to hide', async () =>
    (await page.evaluate<string>('document.visibilityState')) === (visible ? 'visible' : 'hidden')
      ? true
      : undefined,
  );
}

/** Picks a day in the calendar, paging to the next month when it is not shown. */
async function pickDay(page: CdpPage, day: Date): Promise<void> {
  const button: ElementPath = [...CALENDAR, `button.day[data-day="${dayKey(day)}"]`];
  if ((await readElement<boolean>(page, button, 'true')) === undefined) {
    await clickElement(page, [...CALENDAR, 'button.nav:last-of-type']);
  }
  await clickElement(page, button);
  await waitFor('the day to be chosen', () =>
    readElement<true>(page, button, `element.classList.contains('selected') || null`),
  );
}

describe('keeping the computer awake until a chosen moment', () => {
  const kelo = keloForEachTest();

  it('"Custom..." runs until tomorrow 09:00 as chosen on the page', async () => {
    const { desktop: d, menu } = await kelo.ready();

    await menu.clickIn('Keep awake for...', 'Custom...');
    const page = await d.page();
    await pageVisible(page, true);

    const now = new Date();
    const tomorrow = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
    const target = new Date(
      tomorrow.getFullYear(),
      tomorrow.getMonth(),
      tomorrow.getDate(),
      9,
      0,
      0,
    );
    await pickDay(page, tomorrow);
    await clickStartOf(page, TIME_FIELD);
    await typeKeys(page, '090000A'); // a 12-hour field takes the A of AM; a 24-hour one ignores it
    expect(await readElement<string>(page, TIME_FIELD, 'element.value')).toBe('09:00:00');
    const label = await readElement<{ text: string; disabled: boolean }>(
      page,
      START_BUTTON,
      '({ text: element.textContent.trim(), disabled: element.disabled })',
    );
    expect(label?.text).toMatch(/^Run until .*9:00/);
    expect(label?.disabled).toBe(false);

    const beforeClick = Date.now();
    await clickElement(page, START_BUTTON);
    const afterClick = Date.now();
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    await pageVisible(page, false);

    // The run lasts from the click until the chosen moment (start time and duration are whole seconds).
    const status = await controllerStatus(d.controller());
    expect(status.running).toBe(true);
    const longest = Math.floor((target.getTime() - beforeClick) / 1000);
    const shortest = Math.floor((target.getTime() - afterClick) / 1000);
    expect(status.duration).toBeGreaterThanOrEqual(shortest);
    expect(status.duration).toBeLessThanOrEqual(longest);
    const ends = Date.parse(status.starttime ?? '') + (status.duration ?? 0) * 1000;
    expect(Math.abs(ends - target.getTime())).toBeLessThanOrEqual(2000);

    const labels = await menuShows(menu, 'the time-left row', (l) => timeLeft(l) !== undefined);
    expect(timeLeft(labels)).toBeLessThanOrEqual(longest);
    expect(timeLeft(labels)).toBeGreaterThanOrEqual(shortest - 3);
    page.close();
  });
});
