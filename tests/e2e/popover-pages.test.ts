import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import type { CdpPage } from './harness/cdp';
import { keloForEachTest } from './harness/kelo-for-each-test';
import { waitFor } from './harness/processes';

const SHOTS = join('test-results', 'popover');

/** The element the root view shows, once the popover is visible and sized to it. */
async function shownPage(page: CdpPage, tag: string): Promise<number> {
  return waitFor(`${tag} in the visible popover`, async () => {
    const state = await page.evaluate<{ shown: boolean; height: number; window: number }>(`(() => {
      const root = document.querySelector('app-root');
      const element = root?.shadowRoot?.querySelector(${JSON.stringify(tag)});
      return {
        shown: !!element && document.visibilityState === 'visible',
        height: Math.ceil(root?.getBoundingClientRect().height ?? 0),
        window: window.innerHeight,
      };
    })()`);
    return state.shown && state.height > 0 && state.height === state.window
      ? state.height
      : undefined;
  });
}

async function screenshot(page: CdpPage, name: string): Promise<void> {
  mkdirSync(SHOTS, { recursive: true });
  const { data } = (await page.send('Page.captureScreenshot', { format: 'png' })) as {
    data: string;
  };
  writeFileSync(join(SHOTS, `${name}.png`), Buffer.from(data, 'base64'));
}

describe('the pages in the real popover', () => {
  const kelo = keloForEachTest();

  it('shows each page from its menu row, sized to its content', async () => {
    const { desktop, menu, labels } = await kelo.ready();
    expect(labels).toContain('About kelo');
    await menu.click('About kelo');
    const page = await desktop.page();
    await shownPage(page, 'app-about');
    expect(
      await page.evaluate<string>(
        `document.querySelector('app-root').shadowRoot.querySelector('app-about').shadowRoot.textContent`,
      ),
    ).toContain('Version 1.0.0');
    await screenshot(page, 'about');

    await menu.click('While using apps...');
    await shownPage(page, 'app-app-list');
    await screenshot(page, 'app-list');

    const timeout = (await menu.rows()).find((row) => row.label === 'Keep awake for...');
    await menu.click('Custom...', timeout?.id);
    await shownPage(page, 'app-caffeinate-control');
    await screenshot(page, 'custom-end-time');
    page.close();
  });
});
