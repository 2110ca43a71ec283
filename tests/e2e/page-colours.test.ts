import { describe, expect, it } from 'vitest';

import type { CdpPage } from './harness/cdp';
import { keloForEachTest, type ReadyKelo } from './harness/kelo-for-each-test';
import { elementAt, readElement } from './harness/page-input';
import { waitFor } from './harness/processes';

const PAGE = ['app-root', 'app-caffeinate-control'];
const START_BUTTON = [...PAGE, 'button.primary'];
const CALENDAR = [...PAGE, 'app-month-calendar'];
const CHOSEN_DAY = [...CALENDAR, 'button.day.selected'];
const OTHER_DAY = [...CALENDAR, 'button.day:not(.selected):not(.today):not(.outside)'];

/** German and French write numbers with a decimal comma in the C library. */
const DESKTOPS = [
  { lang: 'en_US.UTF-8', keepAwakeFor: 'Keep awake for...', custom: 'Custom...', quit: 'Quit' },
  {
    lang: 'de_DE.UTF-8',
    keepAwakeFor: 'Wach halten für...',
    custom: 'Benutzerdefiniert...',
    quit: 'Beenden',
  },
  {
    lang: 'fr_FR.UTF-8',
    keepAwakeFor: 'Rester éveillé...',
    custom: 'Personnalisé...',
    quit: 'Quitter',
  },
];

const TRANSPARENT = 'rgba(0, 0, 0, 0)';

/** The computed background of the element at `path`. */
async function background(page: CdpPage, path: readonly string[]): Promise<string | undefined> {
  return readElement<string>(page, path, 'getComputedStyle(element).backgroundColor');
}

/** Opens the custom end-time page from the tray menu and waits until it shows. */
async function openCustomPage(
  { desktop, menu, labels }: ReadyKelo,
  texts: (typeof DESKTOPS)[number],
): Promise<CdpPage> {
  expect(labels.at(-1)).toBe(texts.quit);
  await menu.clickIn(texts.keepAwakeFor, texts.custom);
  const page = await desktop.page();
  await waitFor('the custom end-time page', async () =>
    (await page.evaluate<boolean>(
      `document.visibilityState === 'visible' && !!${elementAt(CHOSEN_DAY)}`,
    ))
      ? true
      : undefined,
  );
  return page;
}

describe('the colours of the popover page', () => {
  const kelo = keloForEachTest();

  it.each(DESKTOPS)(
    'in $lang come from the system and fill buttons and the chosen day',
    async (texts) => {
      const page = await openCustomPage(await kelo.ready({ lang: texts.lang }), texts);

      const variables = await waitFor('the system colours', async () => {
        const values = await page.evaluate<string[]>(
          `['--primary', '--background'].map((name) => document.documentElement.style.getPropertyValue(name))`,
        );
        return values.every(Boolean) ? values : undefined;
      });
      for (const value of variables) {
        // The engine writes the number tokens back shortest: "1.00" reads as "1".
        expect(value).toMatch(/^hsla\(\d+deg, \d+%, \d+%, \d+(\.\d+)?\)$/);
        expect(
          await page.evaluate<boolean>(`CSS.supports('color', ${JSON.stringify(value)})`),
          value,
        ).toBe(true);
      }

      const button = await background(page, START_BUTTON);
      expect(button).toMatch(/^rgba?\(/);
      expect(button).not.toBe(TRANSPARENT);
      const chosen = await background(page, CHOSEN_DAY);
      expect(chosen).not.toBe(TRANSPARENT);
      expect(chosen).not.toBe(await background(page, OTHER_DAY));
      page.close();
    },
  );

  it("keeps the stylesheet's own light and dark colours readable without the system's", async () => {
    const texts = DESKTOPS[0];
    const page = await openCustomPage(await kelo.ready({ lang: texts.lang }), texts);
    await waitFor('the system colours', async () =>
      (await page.evaluate<string>(`document.documentElement.style.getPropertyValue('--primary')`))
        ? true
        : undefined,
    );
    // As if the theme command had failed: the packaged stylesheet alone decides.
    await page.evaluate(`(() => {
      const style = document.documentElement.style;
      for (const name of [...style]) if (name.startsWith('--')) style.removeProperty(name);
    })()`);

    for (const dark of [false, true]) {
      await page.evaluate(`document.documentElement.classList.toggle('dark', ${dark})`);
      const unreadable = await page.evaluate<string[]>(`(() => {
        const style = getComputedStyle(document.documentElement);
        return ['--background', '--foreground', '--primary', '--primary-foreground', '--accent', '--muted',
                '--muted-foreground', '--border', '--ring']
          .map((name) => name + ': ' + style.getPropertyValue(name).trim())
          .filter((entry) => !CSS.supports('color', entry.slice(entry.indexOf(': ') + 2)));
      })()`);
      expect(unreadable, dark ? 'dark' : 'light').toEqual([]);
      expect(
        await page.evaluate<string>('getComputedStyle(document.body).backgroundColor'),
      ).not.toBe(TRANSPARENT);
      expect(await background(page, START_BUTTON)).not.toBe(TRANSPARENT);
      expect(await background(page, CHOSEN_DAY)).not.toBe(await background(page, OTHER_DAY));
    }
    page.close();
  });
});
