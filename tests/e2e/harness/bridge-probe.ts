import type { CdpPage } from './cdp';

/**
 * Installs, in the page, a web channel client of the test's own that records every host event
 * and can call the host. A transport serves one client: use the probe only on a page whose own
 * scripts have not connected to the host yet, or the page loses its connection.
 */
export async function installBridgeProbe(page: CdpPage): Promise<void> {
  await page.evaluate(`new Promise((resolve) => {
    const w = window;
    if (w.__probe) return resolve(true);
    w.__probe = { events: [], host: null };
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const host = channel.objects.kelo;
      host.hostEvent.connect((name, payload) => w.__probe.events.push([name, payload]));
      w.__probe.host = host;
      resolve(true);
    });
  })`);
}

export interface ProbeAnswer {
  ok: boolean;
  value: unknown;
}

export function probeCall(page: CdpPage, name: string, args: unknown = {}): Promise<ProbeAnswer> {
  return page.evaluate<ProbeAnswer>(`new Promise((resolve) =>
    window.__probe.host.call(${JSON.stringify(name)}, ${JSON.stringify(JSON.stringify(args))},
      (text) => resolve(JSON.parse(text))))`);
}

export function probeEvents(page: CdpPage): Promise<[string, string][]> {
  return page.evaluate<[string, string][]>('window.__probe.events');
}
