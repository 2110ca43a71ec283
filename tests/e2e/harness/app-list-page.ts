import { expect } from 'vitest';

import type { CdpPage } from './cdp';
import type { KeloDesktop } from './desktop';
import { menuShows, storedSettings } from './journey';
import { clickElement, readElement } from './page-input';
import type { PanelMenu } from './panel-menu';
import { waitFor } from './processes';

/** The app list page and its "Monitor" button, as paths through the shadow roots. */
export const APP_LIST_PAGE = ['app-root', 'app-app-list'];
export const APP_LIST_SUBMIT = [...APP_LIST_PAGE, '.footer button.primary'];

/** One application row as the page shows it. */
export interface ShownRow {
  index: number;
  name: string;
  icon: string | null;
  running: boolean;
  ticked: boolean;
}

export function shownRows(page: CdpPage): Promise<ShownRow[]> {
  return readElement<ShownRow[]>(
    page,
    APP_LIST_PAGE,
    `[...element.shadowRoot.querySelectorAll('.row')].map((row) => ({
      index: Number(row.dataset.index),
      name: row.querySelector('.name').textContent,
      icon: row.querySelector('img')?.getAttribute('src') ?? null,
      running: !!row.querySelector('.status.running'),
      ticked: row.querySelector('input').checked,
    }))`,
  ).then((rows) => rows ?? []);
}

/**
 * Submits one ticked application: the popover hides, the menu turns to monitoring and the
 * settings file holds exactly `path`.
 */
export async function monitorTheTickedApp(
  d: KeloDesktop,
  page: CdpPage,
  menu: PanelMenu,
  path: string,
): Promise<void> {
  expect(await readElement<string>(page, APP_LIST_SUBMIT, 'element.textContent.trim()')).toBe(
    'Monitor 1 App',
  );
  await clickElement(page, APP_LIST_SUBMIT);
  await waitFor('the popover to hide', async () =>
    (await page.evaluate<string>('document.visibilityState')) === 'hidden' ? true : undefined,
  );
  await menuShows(
    menu,
    'the monitoring menu',
    (labels) =>
      labels.slice(0, 4).join('|') ===
      '(Kelo is not running)|(Monitoring 1 App)|---|Stop monitoring apps',
  );
  const watched = await storedSettings(
    d.home,
    (s) => Array.isArray(s['appsToWatch']) && s['appsToWatch'].length > 0,
  );
  expect(watched['appsToWatch']).toEqual([path]);
}
