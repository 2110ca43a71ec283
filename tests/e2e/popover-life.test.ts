import { describe, expect, it } from 'vitest';

import type { CdpPage } from './harness/cdp';
import type { KeloDesktop } from './harness/desktop';
import { keloForEachTest } from './harness/kelo-for-each-test';
import { descendantsOf } from './harness/process-tree';
import { waitFor } from './harness/processes';

// Short, so that the test sees the popover process end; the program's own is 45 s.
const KEEP_ALIVE_MS = 2000;

/** Kelo's popover processes (and their web engine helpers) under the resident. */
function popoverProcesses(desktop: KeloDesktop): { popovers: number[]; helpers: number[] } {
  const below = descendantsOf(desktop.kelo.process.pid ?? 0);
  const running = (program: string) =>
    below.filter(({ command }) => command.includes(program)).map(({ pid }) => pid);
  return { popovers: running('kelo-popover'), helpers: running('QtWebEngineProcess') };
}

/** Shows the About page from the tray menu's controller and returns the page once it is visible. */
async function showAbout(desktop: KeloDesktop): Promise<CdpPage> {
  await desktop.controller().evaluate(`keloServices.popover.showWindow('/about'), true`);
  const page = await desktop.page();
  await waitFor('the About page shown', async () =>
    (await page
      .evaluate<boolean>(
        `document.visibilityState === 'visible' && !!document.querySelector('app-root')?.shadowRoot?.querySelector('app-about')`,
      )
      .catch(() => false))
      ? true
      : undefined,
  );
  return page;
}

async function hide(desktop: KeloDesktop, page: CdpPage): Promise<void> {
  await desktop.controller().evaluate(`keloServices.popover.hideWindow(), true`);
  await waitFor('the popover hidden', async () =>
    (await page.evaluate<string>('document.visibilityState')) === 'hidden' ? true : undefined,
  );
}

describe('the popover process', () => {
  const kelo = keloForEachTest();
  const env = () => ({ KELO_POPOVER_KEEP_ALIVE_MS: String(KEEP_ALIVE_MS) });

  it('lives while shown and a while after, ends after the keep-alive, and comes back with the same state', async () => {
    const { desktop: d, menu } = await kelo.ready({ env });
    // At rest there is no web engine at all (a popover the menu pre-started ends by itself).
    await waitFor('no popover at rest', () =>
      popoverProcesses(d).popovers.length === 0 ? true : undefined,
    );

    let page = await showAbout(d);
    const [first] = popoverProcesses(d).popovers;
    expect(first).toBeDefined();
    await page.evaluate('window.__shownBefore = true');
    await hide(d, page);

    // Shown again within the keep-alive: the same process, the page not loaded again.
    page = await showAbout(d);
    expect(popoverProcesses(d).popovers).toEqual([first]);
    expect(await page.evaluate<boolean>('window.__shownBefore === true')).toBe(true);
    await hide(d, page);
    page.close();

    // Hidden for longer than the keep-alive: the process and its helpers end.
    await waitFor('the popover process to end', () => {
      const { popovers, helpers } = popoverProcesses(d);
      return popovers.length === 0 && helpers.length === 0 ? true : undefined;
    });

    // Meanwhile a run starts; the next popover is a new process with a fresh page that knows it.
    await menu.click('Start Kelo');
    await waitFor('the run', async () =>
      (await d.controller().evaluate<boolean>('keloServices.caffeinate.running.value'))
        ? true
        : undefined,
    );
    page = await showAbout(d);
    const [second] = popoverProcesses(d).popovers;
    expect(second).toBeDefined();
    expect(second).not.toBe(first);
    expect(await page.evaluate<boolean>('window.__shownBefore === true')).toBe(false);
    await waitFor('the running state on the page', async () =>
      (await page.evaluate<boolean>(
        `document.querySelector('app-root').controller.caffeinate.running.value === true`,
      ))
        ? true
        : undefined,
    );
    page.close();
  });

  it('starts again on the next show after it was killed while shown', async () => {
    const { desktop: d } = await kelo.ready({ env });
    const page = await showAbout(d);
    const [killed] = popoverProcesses(d).popovers;
    expect(killed).toBeDefined();
    process.kill(killed, 'SIGKILL');
    page.close();
    // The next show may come before Kelo has noticed the death; it still works.
    const again = await showAbout(d);
    expect(popoverProcesses(d).popovers).not.toContain(killed);
    expect(d.kelo.running).toBe(true);
    again.close();
  });
});
