import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { PreviewPage as PageName, Scenario } from './preview/scenario';
import { cssContrast, seriousViolations, tabThrough } from './support/accessibility';
import { SOME_APPS, iconsFor } from './support/app-fixtures';
import { previewsForEachTest } from './support/previews';
import type { PreviewPage } from './support/preview-page';
import { systemColours } from './support/system-colours';

const OPENED_AT = new Date('2025-03-14T10:15:20+01:00');

let preview: PreviewPage | undefined;
const previews = previewsForEachTest();

const SCENARIOS: Record<PageName, Partial<Scenario>> = {
  home: {},
  'app-list': {
    answers: { get_installed_and_running: { value: SOME_APPS } },
    icons: iconsFor(SOME_APPS),
    settings: { appsToWatch: ['/Applications/Firefox.app'] },
  },
  about: { answers: { get_build_number: { value: '57' } } },
  shortcut: { settings: { toggleShortcut: 'Ctrl+Alt+K' } },
};

type Scheme = 'light' | 'dark';
type Colours = 'system' | 'stylesheet';

async function open(
  page: PageName,
  scheme: Scheme,
  locale = 'en-US',
  colours: Colours = 'system',
  extra: Partial<Scenario> = {},
): Promise<Page> {
  const scenario: Scenario = {
    page,
    locale,
    ...SCENARIOS[page],
    ...(colours === 'system' ? { theme: systemColours(scheme) } : {}),
    ...extra,
  };
  preview = await previews.open(scenario, { at: OPENED_AT, colorScheme: scheme });
  if (page === 'app-list')
    await preview.page
      .locator('.row')
      .nth(SOME_APPS.length - 1)
      .waitFor();
  if (page === 'about') await preview.page.locator('p.version', { hasText: '(57)' }).waitFor();
  if (page === 'shortcut')
    await expect.poll(() => preview?.page.locator('input.keys').inputValue()).not.toBe('');
  return preview.page;
}

const PAGES = ['home', 'app-list', 'about', 'shortcut'] as const;
const SCHEMES = ['light', 'dark'] as const;

describe('axe-core finds nothing serious', () => {
  const cases = PAGES.flatMap((page) =>
    SCHEMES.flatMap((scheme) => [
      ...(['en-US', 'de-DE', 'fr-FR'] as const).map((locale) => ({
        page,
        scheme,
        locale,
        colours: 'system' as const,
      })),
      { page, scheme, locale: 'en-US', colours: 'stylesheet' as const },
    ]),
  );
  test.each(cases)(
    '$page, $scheme, $locale, $colours colours',
    async ({ page, scheme, locale, colours }) => {
      const shown = await open(page, scheme, locale, colours);
      expect(await seriousViolations(shown)).toEqual([]);
    },
  );

  test.each(SCHEMES)(
    '%s: also with the run button disabled, then with another day chosen',
    async (scheme) => {
      const page = await open('home', scheme);
      await page.locator('input.time').fill('09:00:00');
      expect(await page.locator('button.primary').isDisabled()).toBe(true);
      expect(await seriousViolations(page)).toEqual([]);
      await page.locator('[data-day="20250318"]').click();
      expect(await page.locator('button.primary').isEnabled()).toBe(true);
      expect(await seriousViolations(page)).toEqual([]);
    },
  );
});

describe('keyboard', () => {
  // The controls in layout order, as Tab reaches them; every one shows a ring of at least 3:1.
  const ORDER: Record<PageName, RegExp[]> = {
    home: [
      /^button\.nav Previous Month/,
      /^button\.nav Next Month/,
      /^button\.day today selected Friday 14 March 2025/,
      /^input\.time End time/,
      /^button\.primary Run until/,
    ],
    'app-list': [
      ...SOME_APPS.map(
        (app) =>
          new RegExp(`^input\\.- ${app.name.replace(/\.app$/, '').replace(/[.()]/g, '\\$&')}`),
      ),
      /^button\.primary Monitor/,
    ],
    about: [/^button\.primary Visit Website/, /^button\.ghost Close/],
    // Save waits, disabled, for other keys.
    shortcut: [/^input\.keys Shortcut keys/, /^button\.ghost Clear/, /^button\.ghost Cancel/],
  };
  const cases = PAGES.flatMap((page) =>
    SCHEMES.flatMap((scheme) =>
      (['system', 'stylesheet'] as const).map((colours) => ({ page, scheme, colours })),
    ),
  );

  test.each(cases)(
    '$page, $scheme, $colours colours: Tab follows the layout and every ring reads',
    async ({ page, scheme, colours }) => {
      const looks = await tabThrough(await open(page, scheme, 'en-US', colours));
      expect(looks.map((look) => look.control)).toEqual(
        ORDER[page].map((pattern): unknown => expect.stringMatching(pattern)),
      );
      for (const look of looks) expect(look.ringContrast, look.control).toBeGreaterThanOrEqual(3);
    },
  );

  test('Enter in the time field runs "Run until"; Enter on a day chooses it and runs nothing', async () => {
    const page = await open('home', 'light');
    await page.locator('[data-day="20250314"]').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    expect(await page.locator('[data-day="20250315"]').getAttribute('class')).toContain('selected');
    expect(await preview?.calls('start_caffeinate')).toEqual([]);
    await page.locator('input.time').focus();
    await page.keyboard.press('Enter');
    const [start] = (await preview?.waitForCalls('start_caffeinate')) ?? [];
    expect(start?.args['duration']).toBe(86_400 + 3600);
    await preview?.waitForCalls('window.hide');
  });

  test('Enter does nothing while the button is disabled', async () => {
    const page = await open('home', 'light');
    await page.locator('input.time').fill('09:00:00');
    await page.locator('input.time').focus();
    await page.keyboard.press('Enter');
    await page.waitForTimeout(200);
    expect(await preview?.calls('start_caffeinate')).toEqual([]);
  });
});

describe('names for assistive technology', () => {
  test.each([
    [
      'en-US',
      'Custom end time',
      'End time',
      'Previous Month',
      'Next Month',
      'Apps that keep the computer awake',
      'Firefox, running',
      'Visit Website',
    ],
    [
      'de-DE',
      'Eigenes Ende',
      'Endzeit',
      'Vorheriger Monat',
      'Nächster Monat',
      'Apps, die den Computer wach halten',
      'Firefox, läuft',
      'Website besuchen',
    ],
    [
      'fr-FR',
      'Heure de fin personnalisée',
      'Heure de fin',
      'Mois précédent',
      'Mois suivant',
      'Applis qui gardent l\u2019ordinateur éveillé',
      'Firefox, en cours',
      'Visiter le site web',
    ],
  ])(
    '%s: headings, time field, month buttons, rows and website button',
    async (locale, homeHeading, time, previous, next, appsHeading, running, website) => {
      let page = await open('home', 'light', locale);
      expect(await page.getByRole('heading', { level: 2 }).textContent()).toBe(homeHeading);
      expect(await page.getByLabel(time, { exact: true }).getAttribute('type')).toBe('time');
      for (const name of [previous, next])
        expect(await page.getByRole('button', { name, exact: true }).count()).toBe(1);
      await preview?.close();

      page = await open('app-list', 'light', locale);
      expect(await page.getByRole('heading', { level: 2 }).textContent()).toBe(appsHeading);
      // The name once, and whether it runs: the icon adds nothing.
      expect(await page.getByRole('checkbox', { name: running, exact: true }).isChecked()).toBe(
        true,
      );
      expect(await page.getByRole('checkbox', { name: 'Calendar', exact: true }).isChecked()).toBe(
        false,
      );
      expect(await page.getByRole('checkbox', { name: 'Notes', exact: true }).count()).toBe(1);
      await preview?.close();

      page = await open('about', 'light', locale);
      expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('kelo');
      expect(await page.getByRole('button', { name: website, exact: true }).count()).toBe(1);
    },
  );
});

describe('calendar', () => {
  test.each(SCHEMES)(
    '%s: today has a ring, the chosen day the fill; focus keeps the fill',
    async (scheme) => {
      const page = await open('home', scheme);
      const today = page.locator('[data-day="20250314"]');
      const chosen = page.locator('[data-day="20250318"]');
      await chosen.click();
      const look = (day: typeof today) =>
        day.evaluate((element) => {
          const style = getComputedStyle(element);
          return { background: style.backgroundColor, shadow: style.boxShadow, color: style.color };
        });
      const todayLook = await look(today);
      expect(todayLook.background).toBe('rgba(0, 0, 0, 0)');
      expect(todayLook.shadow).toMatch(/inset/);
      const chosenLook = await look(chosen);
      expect(chosenLook.background).not.toBe('rgba(0, 0, 0, 0)');
      expect(cssContrast(chosenLook.color, chosenLook.background)).toBeGreaterThanOrEqual(4.5);
      await chosen.focus();
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowRight');
      const focused = await look(chosen);
      expect(focused.background).toBe(chosenLook.background);
      expect(await chosen.evaluate((element) => element.matches(':focus-visible'))).toBe(true);
    },
  );
});

describe('disabled run button', () => {
  test.each(
    SCHEMES.flatMap((scheme) =>
      (['system', 'stylesheet'] as const).map((colours) => ({ scheme, colours })),
    ),
  )(
    '$scheme, $colours colours: text 4.5:1 and outline 3:1 against the band behind it',
    async ({ scheme, colours }) => {
      const page = await open('home', scheme, 'en-US', colours);
      await page.locator('input.time').fill('09:00:00');
      const button = page.locator('button.primary');
      expect(await button.isDisabled()).toBe(true);
      // Past the button's colour transition.
      await button.evaluate((element) =>
        Promise.all(element.getAnimations().map((animation) => animation.finished)),
      );
      const look = await button.evaluate((element) => {
        const style = getComputedStyle(element);
        const band = getComputedStyle(element.parentElement as Element).backgroundColor;
        return {
          color: style.color,
          background: style.backgroundColor,
          shadow: style.boxShadow,
          band,
        };
      });
      const outline = /rgba?\([^)]*\)/.exec(look.shadow)?.[0] ?? 'missing';
      expect(cssContrast(look.color, look.background)).toBeGreaterThanOrEqual(4.5);
      expect(cssContrast(outline, look.band)).toBeGreaterThanOrEqual(3);
    },
  );
});
