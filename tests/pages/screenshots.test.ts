import { mkdir } from 'node:fs/promises';
import { resolve } from 'node:path';
import { beforeAll, expect, test } from 'vitest';
import type { PreviewPage as PageName, Scenario } from './preview/scenario';
import { SOME_APPS, iconsFor } from './support/app-fixtures';
import { previewsForEachTest } from './support/previews';
import { matchBaseline } from './support/baseline';
import { systemColours } from './support/system-colours';

// Every page, light and dark, English and German, compared with the baselines kept in
// tests/pages/baselines/. A changed look fails until `npm run test:pages:baselines` renews them
// on purpose. Failed comparisons leave the picture and a difference image under test-results/.
const OUT = resolve(import.meta.dirname, '../../test-results/pages');
const BASELINES = resolve(import.meta.dirname, 'baselines');

const previews = previewsForEachTest();
beforeAll(async () => {
  await mkdir(OUT, { recursive: true });
});

const SCENARIOS: Record<PageName, Partial<Scenario>> = {
  home: {},
  'app-list': {
    answers: { get_installed_and_running: { value: SOME_APPS } },
    icons: iconsFor(SOME_APPS.slice(0, 6)),
    // A run without a limit goes and no app is watched yet: the page warns that monitoring ends
    // the run. Two rows are ticked by hand.
    running: true,
  },
  about: { answers: { get_build_number: { value: '57' }, 'app.version': { value: '1.4.0' } } },
  // Other keys pressed than the saved ones, which another program holds.
  shortcut: {
    settings: { toggleShortcut: 'Ctrl+Alt+K' },
    shortcutOutcome: { state: 'unavailable', reason: 'taken' },
  },
};

const cases = (['home', 'app-list', 'about', 'shortcut'] as const).flatMap((page) =>
  (['light', 'dark'] as const).flatMap((scheme) =>
    (['en-US', 'de-DE'] as const).flatMap((locale) =>
      (['system', 'stylesheet'] as const)
        // The stylesheet's own colours (before any system colours) once per page and scheme.
        .filter((colours) => colours === 'system' || locale === 'en-US')
        .map((colours) => ({ page, scheme, locale, colours })),
    ),
  ),
);

test.each(cases)(
  '$page, $scheme, $locale, $colours colours',
  async ({ page, scheme, locale, colours }) => {
    const scenario: Scenario = {
      page,
      locale,
      ...SCENARIOS[page],
      ...(colours === 'system' ? { theme: systemColours(scheme) } : {}),
    };
    const preview = await previews.open(scenario, {
      at: new Date('2025-03-14T10:15:20+01:00'),
      colorScheme: scheme,
    });
    const element = preview.page.locator('#popover > *');
    if (page === 'app-list') {
      await preview.page.locator('.row img').nth(4).waitFor();
      await preview.page.locator('.footer .warning').waitFor();
      for (const name of ['Firefox', 'Notes'])
        await preview.page.locator('.row', { hasText: name }).locator('input').check();
      await preview.page.mouse.move(0, 0);
    }
    if (page === 'about') {
      await preview.page.locator('p.version', { hasText: '(57)' }).waitFor();
      await preview.page.locator('img').evaluate((img: HTMLImageElement) => img.decode());
    }
    if (page === 'shortcut') {
      await preview.page.locator('.message.problem').waitFor();
      await preview.page.keyboard.press('Control+Shift+F5');
    }
    expect(
      await preview.page.evaluate(() => document.documentElement.classList.contains('dark')),
    ).toBe(scheme === 'dark');
    expect(preview.console.filter((line) => line.startsWith('pageerror'))).toEqual([]);
    const name = `${page}-${scheme}-${locale}-${colours}`;
    const picture = await element.screenshot({ animations: 'disabled', caret: 'hide' });
    await matchBaseline(picture, `${BASELINES}/${name}.png`, `${OUT}/${name}`);
  },
);
