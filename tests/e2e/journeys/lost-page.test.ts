import { describe, expect, it } from 'vitest';

import { installBridgeProbe, probeCall } from '../harness/bridge-probe';
import { CdpPage } from '../harness/cdp';
import type { KeloDesktop } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import {
  DISPLAY_INHIBITOR,
  IDLE_MENU,
  SYSTEM_INHIBITOR,
  heldBecomes,
  menuReady,
  menuShows,
} from '../harness/journey';
import { panelMenu } from '../harness/panel-menu';
import { descendantsOf } from '../harness/process-tree';
import { holdsFor, sleep, waitFor } from '../harness/processes';

/** The web engine's renderer processes that descend from `ancestor`. */
function renderers(ancestor: number): number[] {
  return descendantsOf(ancestor)
    .filter(({ command }) => command.includes('--type=renderer'))
    .map(({ pid }) => pid);
}

async function killRenderer(desktop: KeloDesktop): Promise<void> {
  const pid = desktop.kelo.process.pid ?? 0;
  const found = await waitFor('the page renderer', () => {
    const list = renderers(pid);
    return list.length > 0 ? list : undefined;
  });
  for (const renderer of found) process.kill(renderer, 'SIGKILL');
}

/**
 * Shows the popover again until its page is Kelo's own and loaded: a popover whose page was lost
 * comes back on the next showing at the latest.
 */
async function pageBack(desktop: KeloDesktop): Promise<CdpPage> {
  const controller = desktop.controller();
  return waitFor(
    'the page loaded again',
    async () => {
      await controller.evaluate(`keloServices.popover.showWindow('/'), true`).catch(() => false);
      const page = await CdpPage.connect(desktop.debugPort, 'kelo://app/').catch(() => undefined);
      if (!page) return undefined;
      const ready = await page
        .evaluate<boolean>(
          `!!document.querySelector('app-root')?.shadowRoot?.querySelector('main')?.firstElementChild`,
        )
        .catch(() => false);
      if (ready) return page;
      page.close();
      return undefined;
    },
    30000,
  );
}

describe('losing the page', () => {
  const kelo = keloForEachTest();

  it('loads the page again after its renderer was killed; the menu works and Quit ends Kelo', async () => {
    const { desktop: d } = await kelo.ready();
    (await d.popover('/')).close();
    await killRenderer(d);
    await pageBack(d);
    const menu = await panelMenu(d);
    await menuReady(menu);
    await menu.clickIn('Keep awake for...', '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    await menu.click('Quit');
    expect(await d.kelo.exited).toEqual({ code: 0, signal: null });
  });

  it('leaves a run untouched while the page comes back', async () => {
    const { desktop: d, menu } = await kelo.ready();
    await menu.clickIn('Keep awake for...', '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    const taken = await d.taken();
    (await d.popover('/')).close();
    await killRenderer(d);
    await pageBack(d);
    const again = await panelMenu(d);
    await menuShows(
      again,
      'the running menu with its time left',
      (labels) =>
        labels[0] === '(Kelo is running)' && (labels[1] ?? '').startsWith('(Time left: 5'),
    );
    expect(await d.taken()).toEqual(taken);
    expect(await d.held()).toEqual([DISPLAY_INHIBITOR, SYSTEM_INHIBITOR].sort());
  });
});

describe('what the page can reach', () => {
  const kelo = keloForEachTest();

  it.each([
    'about:blank',
    'data:text/html,<p>elsewhere</p>',
    'javascript:void(document.body.innerHTML="x")',
    'https://example.org/',
  ])('does not let the page leave for %s', async (address) => {
    const { desktop: d } = await kelo.ready();
    const page = await d.popover('/');
    await page.evaluate(`void (location.href = ${JSON.stringify(address)})`).catch(() => undefined);
    // A refused navigation leaves no trace to wait for: the page gets half a second to leave
    // before it is checked to be Kelo's own.
    await sleep(500);
    page.close();
    const back = await pageBack(d);
    expect(await back.evaluate<string>('location.href')).toBe('kelo://app/index.html');
    const menu = await panelMenu(d);
    expect(await menuReady(menu)).toEqual(IDLE_MENU);
    await menu.click('Start Kelo');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
  });

  it('keeps the bridge when the page asks it to delete itself', async () => {
    const { desktop: d } = await kelo.ready();
    const page = await d.popover('/');
    await installBridgeProbe(page);
    await page.evaluate('window.__probe.host.deleteLater()');
    // A deletion that is refused leaves no trace to wait for: the process is watched for half
    // a second, long enough for the deferred deletion to have run.
    await holdsFor('kelo running', () => d.kelo.running, 500);
    // The popover's own host object answers, and still passes on what the pages may ask.
    expect(d.kelo.running).toBe(true);
    expect(await probeCall(page, 'app.name')).toEqual({ ok: true, value: 'kelo' });
  });
});
