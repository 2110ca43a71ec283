import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { previewsForEachTest } from './support/previews';
import type { OpenOptions, PreviewPage } from './support/preview-page';
import type { Scenario } from './preview/scenario';

const NNBSP = '\u202F';
// Friday 14 March 2025 in Berlin (UTC+1).
const at = (time: string, day = '2025-03-14') => new Date(`${day}T${time}+01:00`);

let preview: PreviewPage | undefined;
const previews = previewsForEachTest();

async function openHome(
  options: OpenOptions & { scenario?: Partial<Scenario> } = {},
): Promise<Page> {
  preview = await previews.open(
    { page: 'home', ...options.scenario },
    { at: at('10:15:20'), ...options },
  );
  return preview.page;
}

const button = (page: Page) => page.locator('.footer button');
const timeField = (page: Page) => page.locator('input[type="time"]');
const day = (page: Page, date: number) =>
  page.locator('tbody button:not(.outside)').filter({ hasText: new RegExp(`^\\s*${date}\\s*$`) });
const selectedDays = (page: Page) => page.locator('td[aria-selected="true"] button');

async function hidden(): Promise<boolean> {
  return (await preview!.calls('window.hide')).length > 0;
}

describe('opening', () => {
  test('opened at 10:15:20 shows today, 11:15:20 and a button that runs for an hour and hides', async () => {
    const page = await openHome();
    await expect.poll(() => page.locator('.heading').textContent()).toBe('March 2025');
    expect(await selectedDays(page).textContent()).toContain('14');
    expect(await timeField(page).inputValue()).toBe('11:15:20');
    expect(await button(page).isEnabled()).toBe(true);
    expect(await button(page).textContent()).toContain(`Run until 3/14/25, 11:15${NNBSP}AM`);

    await button(page).click();
    await preview!.waitForCalls('window.hide');
    const starts = await preview!.calls('start_caffeinate');
    expect(starts.map((call) => call.args)).toEqual([{ duration: 3600, keepDisplayOn: true }]);
    const names = (await preview!.calls()).map((call) => call.name);
    expect(names.indexOf('start_caffeinate')).toBeLessThan(names.indexOf('window.hide'));
  });

  test('opened between 23:00 and midnight the default time is already past today, until tomorrow is picked', async () => {
    const page = await openHome({ at: at('23:30:00') });
    expect(await timeField(page).inputValue()).toBe('00:30:00');
    expect(await button(page).isDisabled()).toBe(true);
    expect(await button(page).textContent()).toContain('Pick a future date');

    await day(page, 15).click();
    expect(await button(page).isEnabled()).toBe(true);
    expect(await button(page).textContent()).toContain(`Run until 3/15/25, 12:30${NNBSP}AM`);
  });

  test('each new opening of the popover starts again from now', async () => {
    const page = await openHome();
    await day(page, 20).click();
    await timeField(page).fill('08:00:00');
    await preview!.page.clock.setFixedTime(at('12:00:05', '2025-03-16'));
    await preview!.reopen();
    await expect.poll(() => timeField(page).inputValue()).toBe('13:00:05');
    expect(await selectedDays(page).textContent()).toContain('16');
    expect(await day(page, 15).getAttribute('aria-disabled')).toBe('true');
    expect(await day(page, 16).getAttribute('aria-disabled')).toBeNull();
  });
});

describe('choosing the moment', () => {
  test('a time that has passed today disables the button', async () => {
    const page = await openHome();
    await timeField(page).fill('10:15:19');
    expect(await button(page).isDisabled()).toBe(true);
    expect(await button(page).textContent()).toContain('Pick a future date');
    await timeField(page).fill('10:15:21');
    expect(await button(page).isEnabled()).toBe(true);
  });

  test('clicking the chosen day again clears it; clicking once more chooses it', async () => {
    const page = await openHome();
    await day(page, 14).click();
    expect(await selectedDays(page).count()).toBe(0);
    expect(await button(page).isDisabled()).toBe(true);
    expect(await button(page).textContent()).toContain('Pick a future date');
    await day(page, 14).click();
    expect(await button(page).isEnabled()).toBe(true);
  });

  test('days before today cannot be chosen, today and later can; earlier months are all disabled', async () => {
    const page = await openHome();
    await day(page, 13).click({ force: true });
    expect(await selectedDays(page).textContent()).toContain('14');
    expect(await day(page, 13).getAttribute('aria-disabled')).toBe('true');
    expect(await day(page, 31).getAttribute('aria-disabled')).toBeNull();

    await page.getByRole('button', { name: 'Previous Month' }).click();
    expect(await page.locator('.heading').textContent()).toBe('February 2025');
    const february = page.locator('tbody button:not(.outside)');
    expect(await february.count()).toBe(28);
    expect(
      await february.evaluateAll((days) =>
        days.every((d) => d.getAttribute('aria-disabled') === 'true'),
      ),
    ).toBe(true);
  });

  test('a time without seconds counts as seconds 0', async () => {
    const page = await openHome();
    await page.locator('app-caffeinate-control').evaluate((element) => {
      const home = element as HTMLElement & { selectedTime: string };
      home.selectedTime = '11:30';
    });
    await expect.poll(() => button(page).textContent()).toContain(`11:30${NNBSP}AM`);
    await button(page).click();
    await preview!.waitForCalls('window.hide');
    expect((await preview!.calls('start_caffeinate'))[0]?.args['duration']).toBe(4480);
  });

  test('a moment that passes while the page is open keeps the button and means the next day', async () => {
    const page = await openHome();
    await timeField(page).fill('10:20:00');
    await preview!.page.clock.setFixedTime(at('10:25:00'));
    expect(await button(page).isEnabled()).toBe(true);
    await button(page).click();
    await preview!.waitForCalls('window.hide');
    expect((await preview!.calls('start_caffeinate'))[0]?.args['duration']).toBe(86_400 - 300);
  });
});

describe('failures leave the popover open', () => {
  test('a refused start reaches the console and does not hide', async () => {
    const page = await openHome({
      scenario: { answers: { start_caffeinate: { reject: 'AlreadyRunning' } } },
    });
    await button(page).click();
    expect(await preview!.waitForConsole('Failed to start caffeinate:')).toContain(
      'AlreadyRunning',
    );
    expect(await hidden()).toBe(false);
  });

  test('a failed check logs its text and starts nothing', async () => {
    const page = await openHome();
    await page.locator('app-caffeinate-control').evaluate(async (element) => {
      const home = element as HTMLElement & { selectedTime: string; startUntil(): Promise<void> };
      home.selectedTime = '24:00:00';
      await home.startUntil();
    });
    await preview!.waitForConsole('Time parts out of range');
    expect(await preview!.calls('start_caffeinate')).toEqual([]);
    expect(await hidden()).toBe(false);
  });
});

describe('languages', () => {
  test.each([
    ['en-US', ['Su', 'Mo'], 'March 2025', `Run until 3/14/25, 9:30${NNBSP}PM`],
    ['de-DE', ['Mo', 'Di'], 'März 2025', 'Starten bis 14.03.25, 21:30'],
    ['fr-CA', ['Lu', 'Ma'], 'mars 2025', 'Jusqu’à 14/03/2025 21:30'],
  ])('%s: first weekday, heading and button text', async (locale, firstHeadings, heading, text) => {
    const page = await openHome({ scenario: { locale } });
    await timeField(page).fill('21:30:00');
    await expect.poll(() => button(page).textContent()).toContain(text);
    expect(await page.locator('thead th').allTextContents()).toEqual(
      expect.arrayContaining(firstHeadings.map((h): unknown => expect.stringContaining(h))),
    );
    const headings = (await page.locator('thead th').allTextContents()).map((h) => h.trim());
    expect(headings.slice(0, 2)).toEqual(firstHeadings);
    expect(await page.locator('.heading').textContent()).toBe(heading);
  });

  test('weekday headings carry the full names for assistive technology', async () => {
    const page = await openHome({ scenario: { locale: 'de-DE' } });
    await expect
      .poll(() => page.locator('thead th').first().getAttribute('aria-label'))
      .toBe('Montag');
    expect(await page.getByRole('button', { name: 'Nächster Monat' }).count()).toBe(1);
  });
});

describe('keyboard', () => {
  test('arrows move the focus by days and weeks, Page Down by a month, Enter chooses', async () => {
    const page = await openHome();
    await day(page, 14).focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    expect(
      await page.evaluate(() =>
        document.activeElement?.shadowRoot?.activeElement?.shadowRoot?.activeElement?.textContent?.trim(),
      ),
    ).toBe('22');
    await page.keyboard.press('Enter');
    expect(await selectedDays(page).textContent()).toContain('22');
    await page.keyboard.press('PageDown');
    expect(await page.locator('.heading').textContent()).toBe('April 2025');
    await page.keyboard.press('Enter');
    expect(await button(page).textContent()).toContain('Run until 4/22/25');
  });
});
