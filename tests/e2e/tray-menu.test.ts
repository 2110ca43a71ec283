import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { afterEach, describe, expect, it } from 'vitest';

import { KeloDesktop } from './harness/desktop';
import { waitFor } from './harness/processes';

const run = promisify(execFile);

const SYSTEM = 'logind:sleep:block|Kelo|Kelo - Keep System Awake';
const DISPLAY = 'screensaver|Kelo|Kelo - Keep Display Awake';
const MENU_PATH = '/MenuBar';
const DBUSMENU = 'com.canonical.dbusmenu';

/** A row of the exported menu as a desktop panel reads it. */
interface PanelRow {
  id: number;
  /** "---" for a separator. */
  label: string;
  enabled: boolean;
}

/** The tray's menu as the desktop panel sees it, over com.canonical.dbusmenu. */
class PanelMenu {
  constructor(
    private readonly bus: string,
    private readonly service: string,
  ) {}

  /** The rows directly under `parent` (0 is the top level). */
  async rows(parent = 0): Promise<PanelRow[]> {
    const reply = await this.call('GetLayout', [String(parent), '1', '[]']);
    // Children are printed as <(id, {properties}, @av [])>; properties hold no braces.
    return [...reply.matchAll(/<\((\d+), \{([^{}]*)\}/g)].map(([, id, properties]) => {
      const props = properties ?? '';
      const label = /'label': <(['"])(.*?)\1>/.exec(props)?.[2] ?? '';
      return {
        id: Number(id),
        label: /'type': <'separator'>/.test(props) ? '---' : label.replace(/_(?!_)/g, ''),
        enabled: !/'enabled': <false>/.test(props),
      };
    });
  }

  async labels(): Promise<string[]> {
    return (await this.rows()).map((row) => (row.enabled ? row.label : `(${row.label})`));
  }

  /** Clicks the top-level row with this label, as a panel does. */
  async click(label: string): Promise<void> {
    const row = (await this.rows()).find((candidate) => candidate.label === label);
    if (!row) throw new Error(`no row "${label}" in the tray menu`);
    await this.call('Event', [String(row.id), "'clicked'", '<int32 0>', 'uint32 0']);
  }

  private async call(method: string, args: string[]): Promise<string> {
    const { stdout } = await run('gdbus', [
      'call',
      '--address',
      this.bus,
      '--dest',
      this.service,
      '--object-path',
      MENU_PATH,
      '--method',
      `${DBUSMENU}.${method}`,
      ...args,
    ]);
    return stdout;
  }
}

/** The menu of Kelo's tray item, once the item is registered with the watcher. */
async function panelMenu(desktop: KeloDesktop): Promise<PanelMenu> {
  const [item] = await waitFor('a tray item', async () => {
    const items = await desktop.trayItems();
    return items.length ? items : undefined;
  });
  // The watcher records "service" or "service/path"; Qt exports the menu at /MenuBar.
  return new PanelMenu(desktop.sessionBus, (item ?? '').split('/')[0] ?? '');
}

describe('the tray menu on the desktop panel', () => {
  let desktop: KeloDesktop | undefined;
  afterEach(async () => {
    await desktop?.stop();
    desktop = undefined;
  });

  it('starts and stops Kelo from the exported menu', async () => {
    desktop = await KeloDesktop.start();
    const d = desktop;
    const menu = await panelMenu(d);

    const idle = [
      '(Kelo is not running)',
      '---',
      'Start Kelo',
      'Keep awake for...',
      'While using apps...',
      '---',
      'Preferences',
      '---',
      'About kelo',
      'Quit',
    ];
    const labelsAre = (expected: string[]) => async () => {
      const labels = await menu.labels().catch((): string[] => []);
      return JSON.stringify(labels) === JSON.stringify(expected) ? labels : undefined;
    };
    await waitFor('the idle menu', labelsAre(idle), 30000);
    const timeout = (await menu.rows()).find((row) => row.label === 'Keep awake for...');
    expect((await menu.rows(timeout?.id)).map((row) => row.label)).toEqual([
      'Indefinitely',
      '10 minutes',
      '30 minutes',
      '1 hour',
      '2 hours',
      '4 hours',
      '8 hours',
      '12 hours',
      '24 hours',
      'Custom...',
    ]);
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
    desktop = await KeloDesktop.start();
    const d = desktop;
    const menu = await panelMenu(d);
    await waitFor('the About row', async () =>
      (await menu.labels().catch((): string[] => [])).includes('About kelo') ? true : undefined,
    );
    const page = await d.page();
    expect(await page.evaluate<string>('document.visibilityState')).toBe('hidden');

    await menu.click('About kelo');
    const shown = await waitFor('the About page', async () => {
      const state = await page.evaluate<{ page: boolean; visible: boolean; content: number; window: number }>(`(() => {
        const root = document.querySelector('app-root');
        return {
          page: !!root?.shadowRoot?.querySelector('app-about'),
          visible: document.visibilityState === 'visible',
          content: Math.ceil(root?.getBoundingClientRect().height ?? 0),
          window: window.innerHeight,
        };
      })()`);
      return state.page && state.visible && state.content > 0 && state.content === state.window ? state : undefined;
    });
    expect(shown.window).toBeGreaterThan(0);
    page.close();
  });
});
