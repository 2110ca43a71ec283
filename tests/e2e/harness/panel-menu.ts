import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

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
  /** Whether a check row is ticked; false for other rows. */
  checked: boolean;
}

/** The tray's menu as the desktop panel sees it, over com.canonical.dbusmenu. */
export class PanelMenu {
  constructor(
    private readonly bus: string,
    private readonly service: string,
    /** Where the item's `Menu` property points; Qt exports its menus there. */
    private readonly path = MENU_PATH,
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
        checked: /'toggle-state': <1>/.test(props),
      };
    });
  }

  async labels(): Promise<string[]> {
    return (await this.rows()).map((row) => (row.enabled ? row.label : `(${row.label})`));
  }

  /** The rows of the submenu that the top-level row with this label opens. */
  async submenu(label: string): Promise<PanelRow[]> {
    const row = (await this.rows()).find((candidate) => candidate.label === label);
    if (!row) throw new Error(`no row "${label}" in the tray menu`);
    return this.rows(row.id);
  }

  /** Clicks the row with this label in the submenu that the top-level row `submenu` opens. */
  async clickIn(submenu: string, label: string): Promise<void> {
    const row = (await this.rows()).find((candidate) => candidate.label === submenu);
    if (!row) throw new Error(`no row "${submenu}" in the tray menu`);
    await this.click(label, row.id);
  }

  /** Says that the menu with this id (0 for the top level) opens, as a panel does first. */
  async aboutToShow(id = 0): Promise<void> {
    await this.call('AboutToShow', [String(id)]);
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
      this.path,
      '--method',
      `${DBUSMENU}.${method}`,
      ...args,
    ]);
    return stdout;
  }
}

/** The menu of Kelo's tray item, once the item is registered with the watcher. */
// Takes only what it reads of the desktop, so the benchmark (compiled as CommonJS) can use this
// file without the desktop's ES-module-only parts.
export async function panelMenu(desktop: {
  readonly sessionBus: string;
  trayItems(): Promise<string[]>;
}): Promise<PanelMenu> {
  // The latest item: after a restart the watcher may still list the previous process's one.
  const item = await waitFor('a tray item', async () => (await desktop.trayItems()).at(-1));
  // The watcher records "service" or "service/path"; Qt exports the menu at /MenuBar.
  return new PanelMenu(desktop.sessionBus, (item ?? '').split('/')[0] ?? '');
}
