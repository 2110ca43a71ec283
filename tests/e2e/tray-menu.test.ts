import { describe, expect, it } from 'vitest';

import { keloForEachTest } from './harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR as DISPLAY,
  IDLE_MENU,
  SYSTEM_INHIBITOR as SYSTEM,
} from './harness/journey';
import { DURATIONS_EN } from '../support/menu-texts';
import { waitFor } from './harness/processes';

describe('the tray menu on the desktop panel', () => {
  const kelo = keloForEachTest();

  it('starts and stops Kelo from the exported menu', async () => {
    const { desktop: d, menu } = await kelo.ready();

    const idle = IDLE_MENU;
    const labelsAre = (expected: string[]) => async () => {
      const labels = await menu.labels().catch((): string[] => []);
      return JSON.stringify(labels) === JSON.stringify(expected) ? labels : undefined;
    };
    await waitFor('the idle menu', labelsAre(idle), 30000);
    const timeout = (await menu.rows()).find((row) => row.label === 'Keep awake for...');
    expect((await menu.rows(timeout?.id)).map((row) => row.label)).toEqual(DURATIONS_EN);
    expect(await d.held()).toEqual([]);

    await menu.click('Start Kelo');
    await waitFor('the inhibitors', async () => ((await d.held()).length === 2 ? true : undefined));
    expect(await d.held()).toEqual([SYSTEM, DISPLAY].sort());
    const running = ['(Kelo is running)', '---', 'Stop Kelo', ...idle.slice(3)];
    await waitFor('the running menu', labelsAre(running));

    await menu.click('Stop Kelo');
    await waitFor('the release', async () => ((await d.held()).length === 0 ? true : undefined));
    await waitFor('the idle menu again', labelsAre(idle));
  });

  it('opens the About page in the popover, sized to its content', async () => {
    const { desktop: d, menu, labels } = await kelo.ready();
    expect(labels).toContain('About kelo');
    await menu.click('About kelo');
    const page = await d.page();
    const shown = await waitFor('the About page', async () => {
      const state = await page.evaluate<{
        page: boolean;
        visible: boolean;
        content: number;
        window: number;
      }>(`(() => {
        const root = document.querySelector('app-root');
        return {
          page: !!root?.shadowRoot?.querySelector('app-about'),
          visible: document.visibilityState === 'visible',
          content: Math.ceil(root?.getBoundingClientRect().height ?? 0),
          window: window.innerHeight,
        };
      })()`);
      return state.page && state.visible && state.content > 0 && state.content === state.window
        ? state
        : undefined;
    });
    expect(shown.window).toBeGreaterThan(0);
    page.close();
  });
});
