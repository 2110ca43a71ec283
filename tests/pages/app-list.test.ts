import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { Scenario } from './preview/scenario';
import { SOME_APPS, iconsFor, manyApps, type AppRecord } from './support/app-fixtures';
import { previewsForEachTest } from './support/previews';
import type { OpenOptions, PreviewPage } from './support/preview-page';

const FIREFOX = '/Applications/Firefox.app';
const NOTES = '/Applications/Notes';
const MAIL = '/Applications/Mail.app';

let preview: PreviewPage;
const previews = previewsForEachTest();

async function openList(
  apps: readonly AppRecord[] | null,
  scenario: Partial<Scenario> = {},
  options: OpenOptions = {},
): Promise<Page> {
  preview = await previews.open(
    {
      page: 'app-list',
      icons: iconsFor(apps ?? []),
      ...scenario,
      answers: {
        ...(apps ? { get_installed_and_running: { value: apps } } : {}),
        ...scenario.answers,
      },
    },
    options,
  );
  if (apps?.length) await preview.page.locator('.row').first().waitFor();
  return preview.page;
}

const row = (page: Page, name: string) =>
  page.locator('.row', { has: page.locator('.name', { hasText: name }) });
const button = (page: Page) => page.locator('.footer button');
const tickedNames = (page: Page) =>
  page
    .locator('.row')
    .evaluateAll((rows) =>
      rows
        .filter((r) => r.querySelector('input')?.checked)
        .map((r) => r.querySelector('.name')?.textContent),
    );
const loads = () => preview.calls('get_installed_and_running').then((calls) => calls.length);

describe('ticking', () => {
  test('two watched paths are ticked with the count 2; a third is appended and the count becomes 3', async () => {
    const page = await openList(SOME_APPS, { settings: { appsToWatch: [NOTES, FIREFOX] } });
    expect(await tickedNames(page)).toEqual(['Firefox', 'Notes']);
    expect(await button(page).textContent()).toContain('Monitor 2 Apps');

    await row(page, 'Mail').locator('.name').click();
    expect(await button(page).textContent()).toContain('Monitor 3 Apps');
    await button(page).click();
    await preview.waitForCalls('window.hide');
    expect((await preview.settings()).appsToWatch).toEqual([NOTES, FIREFOX, MAIL]);
  });

  test('a click on the icon, the name or the checkbox toggles that row, also when names are shared', async () => {
    const twins: AppRecord[] = [
      { icon: '', name: 'Same.app', path: '/Applications/One/Same.app', running: false },
      { icon: '', name: 'Same.app', path: '/Applications/Two/Same.app', running: true },
    ];
    const page = await openList(twins);
    const rows = page.locator('.row');
    await rows.nth(1).locator('.name').click();
    await rows.nth(0).locator('.icon').click();
    await rows.nth(1).locator('input').click();
    await button(page).click();
    await preview.waitForCalls('window.hide');
    expect((await preview.settings()).appsToWatch).toEqual(['/Applications/One/Same.app']);
  });

  test('names lose one trailing ".app"; running apps and apps that cannot be told are said so in words', async () => {
    const page = await openList(SOME_APPS);
    const names = await page.locator('.row .name').allTextContents();
    expect(names).toEqual([
      'Calendar',
      'Firefox',
      'Mail',
      'Terminal',
      'Notes',
      'Xcode',
      'Visual Studio Code with a Rather Long Name',
      'Photos',
      'Music',
      'Preview.app',
      'UXTerm',
    ]);
    const statuses = await page
      .locator('.row')
      .evaluateAll((rows) => rows.map((r) => r.querySelector('.status')?.textContent ?? ''));
    expect(statuses).toEqual(
      SOME_APPS.map((app) =>
        app.running ? 'Running' : app.recognisable === false ? "Can't tell if running" : '',
      ),
    );
    // A screen reader hears the same in the checkbox's name.
    expect(await row(page, 'Firefox').locator('input').getAttribute('aria-label')).toBe(
      'Firefox, running',
    );
    expect(await row(page, 'UXTerm').locator('input').getAttribute('aria-label')).toBe(
      "UXTerm, Kelo can't tell when it is running",
    );
    expect(await row(page, 'Calendar').locator('input').getAttribute('aria-label')).toBe(
      'Calendar',
    );
    // The person may still insist.
    await row(page, 'UXTerm').locator('input').click();
    await button(page).click();
    await preview.waitForCalls('window.hide');
    expect((await preview.settings()).appsToWatch).toEqual([
      '/usr/share/applications/debian-uxterm.desktop',
    ]);
  });
});

describe('loading', () => {
  test('a watched app that is no longer installed is dropped from the watch list and its tick goes', async () => {
    const page = await openList(SOME_APPS, {
      settings: { appsToWatch: ['/Applications/Gone.app', FIREFOX] },
    });
    await expect.poll(async () => (await preview.settings()).appsToWatch).toEqual([FIREFOX]);
    expect(await button(page).textContent()).toContain('Monitor 1 App');
    const saved = await preview.calls('store.set');
    expect(
      saved.filter((call) => call.args['key'] === 'appsToWatch').at(-1)?.args['value'],
    ).toEqual([FIREFOX]);
  });

  test('an empty answer says so in one line, empties the watch list and disables the button', async () => {
    const page = await openList([], { settings: { appsToWatch: [FIREFOX] } });
    await expect.poll(async () => (await preview.settings()).appsToWatch).toEqual([]);
    await expect.poll(() => page.locator('p.message').textContent()).toBe('No applications found');
    expect(await page.locator('.row').count()).toBe(0);
    expect(await page.locator('.list').count()).toBe(0);
    expect(await button(page).textContent()).toContain('Monitor 0 Apps');
    expect(await button(page).isDisabled()).toBe(true);
  });

  test('a failed load logs, says so, shows no rows and leaves the watch list alone; submitting still works', async () => {
    const page = await openList(null, {
      settings: { appsToWatch: [FIREFOX] },
      answers: { get_installed_and_running: { reject: 'permission denied' } },
    });
    expect(await preview.waitForConsole('Failed to read the installed applications:')).toContain(
      'permission denied',
    );
    await expect
      .poll(() => page.locator('p.message').textContent())
      .toBe('The applications could not be listed');
    expect(await page.locator('.row').count()).toBe(0);
    expect((await preview.settings()).appsToWatch).toEqual([FIREFOX]);
    await button(page).click();
    await preview.waitForCalls('window.hide');
    expect((await preview.settings()).appsToWatch).toEqual([FIREFOX]);
  });

  test('navigations reload the list, except within 500 ms of the last reload and while one runs', async () => {
    await openList(SOME_APPS, {}, { controlTime: true });
    await preview.pauseClock();
    expect(await loads()).toBe(1);

    await preview.setAnswer('get_installed_and_running', { hold: true });
    await preview.navigate();
    expect(await loads()).toBe(2);
    await preview.page.clock.runFor(600);
    await preview.navigate();
    expect(await loads()).toBe(2);

    expect(
      await preview.release('get_installed_and_running', { value: SOME_APPS.slice(0, 3) }),
    ).toBe(1);
    await preview.page.locator('.row').nth(3).waitFor({ state: 'detached' });
    await preview.setAnswer('get_installed_and_running', { value: SOME_APPS });
    await preview.navigate();
    expect(await loads()).toBe(3);
    await preview.page.clock.runFor(499);
    await preview.navigate();
    expect(await loads()).toBe(3);
    await preview.page.clock.runFor(1);
    await preview.navigate();
    expect(await loads()).toBe(4);
  });

  test('during a reload the old rows stay until the new list arrives', async () => {
    const page = await openList(SOME_APPS, {}, { controlTime: true });
    await preview.pauseClock();
    await preview.setAnswer('get_installed_and_running', { hold: true });
    await preview.navigate();
    expect(await page.locator('.row').count()).toBe(SOME_APPS.length);
    await preview.release('get_installed_and_running', { value: SOME_APPS.slice(0, 2) });
    await expect.poll(() => page.locator('.row').count()).toBe(2);
  });
});

describe('icons', () => {
  test('rows with an icon path get their converted icon; an empty or missing path sends no conversion', async () => {
    const apps: AppRecord[] = [
      ...SOME_APPS.slice(0, 5),
      { icon: null, name: 'Null Icon.app', path: '/Applications/Null Icon.app', running: false },
    ];
    const page = await openList(apps);
    await expect.poll(() => page.locator('.row img').count()).toBe(4);
    const notes = row(page, 'Notes');
    expect(await notes.locator('.placeholder svg').count()).toBe(1);
    expect(await row(page, 'Null Icon').locator('.placeholder').count()).toBe(1);
    const asked = (await preview.calls('icns_to_png_base64')).map((call) => call.args['icns']);
    expect(asked.sort()).toEqual(
      apps
        .filter((app) => app.icon)
        .map((app) => app.icon)
        .sort(),
    );
    const firefox = row(page, 'Firefox').locator('img');
    expect(await firefox.getAttribute('alt')).toBe('');
    expect(await firefox.getAttribute('src')).toMatch(/^data:image\/png;base64,iVBOR/);
  });

  test('a failed conversion keeps the placeholder and reaches the console', async () => {
    const page = await openList(SOME_APPS.slice(0, 2), { icons: iconsFor(SOME_APPS.slice(0, 1)) });
    await preview.waitForConsole('Failed to load app icon:');
    expect(await row(page, 'Calendar').locator('img').count()).toBe(1);
    expect(await row(page, 'Firefox').locator('.placeholder').count()).toBe(1);
  });

  test('a reload builds the rows anew and takes the icons from the cache', async () => {
    const page = await openList(SOME_APPS, {}, { controlTime: true });
    await expect.poll(() => page.locator('.row img').count()).toBe(9);
    const conversions = (await preview.calls('icns_to_png_base64')).length;
    const first = await page.locator('.row').first().elementHandle();
    await preview.pauseClock();
    await preview.navigate();
    await expect.poll(loads).toBe(2);
    await expect.poll(() => first.evaluate((node) => node.isConnected)).toBe(false);
    await expect.poll(() => page.locator('.row img').count()).toBe(9);
    expect((await preview.calls('icns_to_png_base64')).length).toBe(conversions);
  });
});

describe('a thousand applications', () => {
  test('rows are built as the list scrolls, kept once built, and icons fetched only near the visible part', async () => {
    const apps = manyApps(1000);
    const page = await openList(apps);
    const list = page.locator('.list');
    expect(await list.evaluate((node) => node.getBoundingClientRect().height)).toBe(400);
    expect(await list.evaluate((node) => node.scrollHeight)).toBe(16 + 1000 * 32 + 16);
    const built = await page.locator('.row').count();
    expect(built).toBeLessThan(40);
    await expect
      .poll(async () => (await preview.calls('icns_to_png_base64')).length, { timeout: 5000 })
      .toBeGreaterThan(12);
    // Visible part (400 px) and 160 px below it: at most 18 rows of 32 px.
    expect((await preview.calls('icns_to_png_base64')).length).toBeLessThanOrEqual(18);

    await page
      .locator('.row')
      .first()
      .evaluate((node) => ((node as HTMLElement).dataset['marked'] = 'yes'));
    for (let top = 0; top <= 32_000; top += 4_000) {
      await list.evaluate((node, y) => (node.scrollTop = y), top);
      await page.waitForTimeout(30);
    }
    await list.evaluate((node) => (node.scrollTop = node.scrollHeight));
    await row(page, 'App 1000').waitFor();
    expect(await page.locator('.row').count()).toBe(1000);
    expect(await page.locator('.row').first().getAttribute('data-marked')).toBe('yes');
    await expect.poll(() => row(page, 'App 1000').locator('img').count()).toBe(1);
    // Only the rows that came near the visible part on the way down.
    expect((await preview.calls('icns_to_png_base64')).length).toBeLessThan(300);
  });
});

describe('in three languages', () => {
  const texts = {
    'en-US': {
      empty: 'No applications found',
      counts: ['Monitor 0 Apps', 'Monitor 1 App', 'Monitor 2 Apps'],
    },
    'de-DE': {
      empty: 'Keine Apps gefunden',
      counts: ['0 Apps überwachen', '1 App überwachen', '2 Apps überwachen'],
    },
    'fr-FR': {
      empty: 'Aucune application trouvée',
      counts: ['Surv. 0 appli', 'Surv. 1 appli', 'Surv. 2 applis'],
    },
  } as const;

  test.each(Object.entries(texts))(
    '%s: the button counts in singular and plural; an empty list says so',
    async (locale, t) => {
      const page = await openList(SOME_APPS, { locale });
      const shown: string[] = [(await button(page).textContent())?.trim() ?? ''];
      await page.locator('.row input').nth(0).click();
      shown.push((await button(page).textContent())?.trim() ?? '');
      await page.locator('.row input').nth(1).click();
      shown.push((await button(page).textContent())?.trim() ?? '');
      expect(shown).toEqual(t.counts);
      await preview.close();

      const empty = await openList([], { locale });
      await expect.poll(() => empty.locator('p.message').textContent()).toBe(t.empty);
    },
  );
});

describe('the filter', () => {
  const filter = (page: Page) => page.locator('.filter input');
  const shownNames = (page: Page) => page.locator('.row .name').allTextContents();

  test('a list that fits shows no filter field', async () => {
    const page = await openList(SOME_APPS);
    expect(await filter(page).count()).toBe(0);
  });

  test('typing anywhere goes to the field, which narrows the list by name; ticks outlast it', async () => {
    const apps = [
      ...manyApps(30),
      { icon: null, name: 'Café Noir', path: '/opt/cafe.desktop', running: false },
    ];
    const page = await openList(apps, {
      settings: { appsToWatch: ['/Applications/App 0001.app'] },
    });
    expect(await filter(page).getAttribute('placeholder')).toBe('Filter applications');
    // Nothing has the focus: the first key moves it to the field, with its character.
    await page.keyboard.type('app 002');
    expect(
      await filter(page).evaluate(
        (input) => input === (input.getRootNode() as ShadowRoot).activeElement,
      ),
    ).toBe(true);
    expect(await filter(page).inputValue()).toBe('app 002');
    expect(await shownNames(page)).toEqual(Array.from({ length: 10 }, (_, i) => `App 002${i}`));
    await row(page, 'App 0025').locator('.name').click();
    expect(await button(page).textContent()).toContain('Monitor 2 Apps');

    // Typing while a row's checkbox has the focus goes to the field too; space still ticks.
    await filter(page).fill('');
    await page.locator('.row input').nth(2).focus();
    await page.keyboard.press('Space');
    expect(await button(page).textContent()).toContain('Monitor 3 Apps');
    await page.keyboard.type('CAFE');
    expect(await shownNames(page)).toEqual(['Café Noir']);
    await page.keyboard.type('x');
    expect(await shownNames(page)).toEqual([]);
    expect(await page.locator('.list p.message').textContent()).toBe('No applications match');

    // Escape empties the field and every application comes back, ticks kept.
    await page.keyboard.press('Escape');
    expect(await filter(page).inputValue()).toBe('');
    await expect.poll(async () => (await shownNames(page)).length).toBeGreaterThan(10);
    await button(page).click();
    await preview.waitForCalls('window.hide');
    expect((await preview.settings()).appsToWatch).toEqual([
      '/Applications/App 0001.app',
      '/Applications/App 0025.app',
      '/Applications/App 0003.app',
    ]);
  });

  test('each opening of the popover starts with an empty filter and every application', async () => {
    const page = await openList(manyApps(30));
    await page.keyboard.type('app 002');
    expect(await shownNames(page)).toHaveLength(10);
    await preview.navigate();
    expect(await filter(page).inputValue()).toBe('app 002');
    await preview.reopen();
    await expect.poll(() => filter(page).inputValue()).toBe('');
    await expect.poll(async () => (await shownNames(page)).length).toBeGreaterThan(10);
  });

  test('rows shown by the filter get their icons', async () => {
    const apps = manyApps(200);
    const page = await openList(apps);
    await filter(page).fill('App 0150');
    await expect.poll(() => row(page, 'App 0150').locator('img').count()).toBe(1);
    expect((await preview.calls('icns_to_png_base64')).map((call) => call.args['icns'])).toContain(
      apps[149]?.icon,
    );
  });
});

describe('the run that goes', () => {
  const warning = (page: Page) => page.locator('.footer .warning');
  const rfc2822 = (date: Date) => date.toUTCString().replace('GMT', '+0000');

  test('no run: no warning, and the button describes nothing more', async () => {
    const page = await openList(SOME_APPS);
    expect(await warning(page).count()).toBe(0);
    expect(await button(page).getAttribute('aria-describedby')).toBeNull();
  });

  test('a run without a limit: the page says, before the press, that monitoring ends it', async () => {
    const page = await openList(SOME_APPS, { running: true });
    await expect
      .poll(() => warning(page).textContent())
      .toBe('Monitoring apps ends the current run, which has no time limit.');
    const id = await button(page).getAttribute('aria-describedby');
    expect(await page.locator(`#${id}`).textContent()).toBe(await warning(page).textContent());
  });

  test.each([
    ['en-US', /^Monitoring apps ends the current run \((29m \d+s|30m 0s) left\)\.$/],
    ['de-DE', /^Das Überwachen von Apps beendet den aktuellen Lauf \(noch (29m \d+s|30m 0s)\)\.$/],
    ['fr-FR', /^Surveiller des applis arrête l’exécution en cours \(reste (29m \d+s|30m 0s)\)\.$/],
  ])('%s: a timed run: the warning counts down what was left', async (locale, text) => {
    const page = await openList(SOME_APPS, {
      locale,
      answers: {
        check_caffeinate_status: {
          value: {
            running: true,
            pid: 7,
            duration: 3600,
            starttime: rfc2822(new Date(Date.now() - 1800_000)),
          },
        },
      },
    });
    await expect.poll(() => warning(page).textContent()).toMatch(text);
    const first = await warning(page).textContent();
    await expect.poll(() => warning(page).textContent(), { timeout: 3000 }).not.toBe(first);
  });

  test("a run while apps are watched is the watch list's own: no warning", async () => {
    const page = await openList(SOME_APPS, {
      running: true,
      settings: { appsToWatch: [FIREFOX] },
      answers: { are_apps_running: { value: true } },
    });
    await expect
      .poll(() => preview.calls('are_apps_running').then((c) => c.length))
      .toBeGreaterThan(0);
    expect(await warning(page).count()).toBe(0);
  });

  test('the warning goes when the run ends while the page is open', async () => {
    const page = await openList(SOME_APPS, { running: true });
    await warning(page).waitFor();
    await preview.setAnswer('check_caffeinate_status', {
      value: { running: false, pid: null, duration: null, starttime: null },
    });
    await page.evaluate(() => window.keloPreview.emit('caffeinate-stopped', null));
    await expect.poll(() => warning(page).count()).toBe(0);
  });
});

describe('submit', () => {
  test('stops a running awake state first, then writes the watch list, then hides', async () => {
    const page = await openList(SOME_APPS, { running: true });
    await expect
      .poll(() => preview.page.evaluate(() => window.keloPreview.calls().length))
      .toBeGreaterThan(0);
    await row(page, 'Mail').click();
    await button(page).click();
    await preview.waitForCalls('window.hide');
    const calls = await preview.calls();
    const stop = calls.findIndex((call) => call.name === 'stop_caffeinate');
    const write = calls.findIndex(
      (call) =>
        call.name === 'store.set' && JSON.stringify(call.args['value']) === JSON.stringify([MAIL]),
    );
    const hide = calls.findIndex((call) => call.name === 'window.hide');
    expect(stop).toBeGreaterThanOrEqual(0);
    expect(write).toBeGreaterThan(stop);
    expect(hide).toBeGreaterThan(stop);
    expect((await preview.settings()).appsToWatch).toEqual([MAIL]);
  });

  test('a failed stop writes nothing and leaves the popover open', async () => {
    const page = await openList(SOME_APPS, {
      running: true,
      settings: { appsToWatch: [FIREFOX] },
      answers: {
        stop_caffeinate: { reject: { AssertionReleaseFailed: { id: 1, code: -536870212 } } },
      },
    });
    await row(page, 'Mail').click();
    await button(page).click();
    await preview.waitForConsole('Failed to monitor apps:');
    expect((await preview.settings()).appsToWatch).toEqual([FIREFOX]);
    expect(await preview.calls('window.hide')).toEqual([]);
  });
});
