import { CdpPage } from '../../tests/e2e/harness/cdp';
import { waitFor } from '../../tests/e2e/harness/processes';
import { median, percentile } from './stats';

/** Kelo's popover page over the DevTools port, once its root view exists. */
export async function keloPage(debugPort: number): Promise<CdpPage> {
  const page = await waitFor(
    'the popover page',
    () => CdpPage.connect(debugPort, 'kelo://app/'),
    60000,
  );
  await waitFor('the page to finish loading', async () =>
    (await page.evaluate<boolean>(
      'document.readyState === "complete" && !!document.querySelector("app-root")',
    ))
      ? true
      : undefined,
  );
  return page;
}

/**
 * Finds the page's own web channel and keeps its host object as window.__benchHost. The page
 * keeps its connection: a second channel client would take the transport over.
 */
export async function borrowHostObject(page: CdpPage): Promise<void> {
  const prototype = await page.send('Runtime.evaluate', { expression: 'QWebChannel.prototype' });
  const prototypeId = (prototype['result'] as { objectId: string }).objectId;
  const found = await page.send('Runtime.queryObjects', { prototypeObjectId: prototypeId });
  const arrayId = (found['objects'] as { objectId: string }).objectId;
  const result = await page.send('Runtime.callFunctionOn', {
    objectId: arrayId,
    functionDeclaration:
      'function () { window.__benchHost = this[0] && this[0].objects.kelo; return !!window.__benchHost; }',
    returnByValue: true,
  });
  if ((result['result'] as { value: boolean }).value !== true)
    throw new Error('the page has no web channel host object');
}

// Timing happens in the page, so the DevTools connection's own latency is not counted.
const callHelper = `const call = (name, args) => new Promise((resolve) =>
  window.__benchHost.call(name, JSON.stringify(args), (text) => resolve(JSON.parse(text))));`;

export interface RoundTrip {
  medianMs: number;
  p95Ms: number;
  meanMs: number;
}

/** check_caffeinate_status, one call after the other, timed in the page. */
export async function bridgeRoundTrip(page: CdpPage, calls = 300): Promise<RoundTrip> {
  const times = await page.evaluate<number[]>(`(async () => {
    ${callHelper}
    for (let i = 0; i < 30; i++) await call('check_caffeinate_status', {});
    const times = [];
    const begin = performance.now();
    for (let i = 0; i < ${calls}; i++) {
      const t = performance.now();
      const answer = await call('check_caffeinate_status', {});
      if (!answer.ok) throw new Error('check_caffeinate_status failed');
      times.push(performance.now() - t);
    }
    times.push((performance.now() - begin) / ${calls});
    return times;
  })()`);
  const mean = times.pop() as number;
  return { medianMs: median(times), p95Ms: percentile(times, 0.95), meanMs: mean };
}

export interface ScanFigures {
  coldMs: number;
  cachedMs: number;
  apps: number;
}

/** get_installed_and_running: the first call of the process (cold), then cached calls. */
export async function installedAppsScan(page: CdpPage): Promise<ScanFigures> {
  const figures = await page.evaluate<{
    cold: number;
    cached: number[];
    apps: number;
  }>(`(async () => {
    ${callHelper}
    let t = performance.now();
    const first = await call('get_installed_and_running', {});
    if (!first.ok) throw new Error('get_installed_and_running failed: ' + JSON.stringify(first.value));
    const cold = performance.now() - t;
    const cached = [];
    for (let i = 0; i < 15; i++) {
      t = performance.now();
      await call('get_installed_and_running', {});
      cached.push(performance.now() - t);
    }
    return { cold, cached, apps: first.value.length };
  })()`);
  return { coldMs: figures.cold, cachedMs: median(figures.cached), apps: figures.apps };
}
