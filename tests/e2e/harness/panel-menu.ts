import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import type { KeloDesktop } from './desktop';
import { waitFor } from './processes';

const run = promisify(execFile);

const MENU_PATH = '/MenuBar';
const DBUSMENU = 'com.canonical.dbusmenu';

/** A row of the exported menu as a desktop panel reads it. */
export interface PanelRow {
  id: number;
  /** "---" for a separator. */
  label: string;
  enabled: boolean;
}

/** The tray's menu as the desktop panel sees it, over com.canonical.dbusmenu. */
export class PanelMenu {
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

  /** Clicks the row with this label (under `parent`, 0 for the top level), as a panel does. */
  async click(label: string, parent = 0): Promise<void> {
    const row = (await this.rows(parent)).find((candidate) => candidate.label === label);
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
export async function panelMenu(desktop: KeloDesktop): Promise<PanelMenu> {
  const [item] = await waitFor('a tray item', async () => {
    const items = await desktop.trayItems();
    return items.length ? items : undefined;
  });
  // The watcher records "service" or "service/path"; Qt exports the menu at /MenuBar.
  return new PanelMenu(desktop.sessionBus, (item ?? '').split('/')[0] ?? '');
}
