import { dbusCall, replyStrings } from './dbus';
import type { KeloDesktop } from './desktop';
import { PanelMenu } from './panel-menu';
import { waitFor } from './processes';

const ITEM = 'org.kde.StatusNotifierItem';

/** Kelo's StatusNotifierItem as a panel reads it: its properties and the menu they point to. */
export class TrayItem {
  constructor(
    readonly bus: string,
    readonly service: string,
    readonly path: string,
  ) {}

  /** The latest item registered with the desktop's watcher, as soon as there is one. */
  static async registered(desktop: KeloDesktop, timeoutMs = 30000): Promise<TrayItem> {
    const item = await waitFor(
      'a registered tray item',
      async () => (await desktop.trayItems()).at(-1),
      timeoutMs,
    );
    const slash = item.indexOf('/');
    // "service/path", or a bare service name with the item at the standard path.
    return slash < 0
      ? new TrayItem(desktop.sessionBus, item, '/StatusNotifierItem')
      : new TrayItem(desktop.sessionBus, item.slice(0, slash), item.slice(slash));
  }

  /** The object path of the item's menu ("/NO_DBUSMENU" when Qt has none to export). */
  async menuPath(): Promise<string> {
    const reply = await this.property('Menu');
    const path = /object path "([^"]*)"/.exec(reply)?.[1];
    if (path === undefined) throw new Error(`no menu path in ${reply}`);
    return path;
  }

  /** The menu at the path the item names, read over dbusmenu. */
  async menu(): Promise<PanelMenu> {
    return new PanelMenu(this.bus, this.service, await this.menuPath());
  }

  /** The tooltip's title, the text a panel shows on hovering the icon. */
  async tooltip(): Promise<string> {
    // (icon name, icon pixmaps, title, description)
    return replyStrings(await this.property('ToolTip'))[1] ?? '';
  }

  private property(name: string): Promise<string> {
    return dbusCall(this.bus, this.service, this.path, 'org.freedesktop.DBus.Properties.Get', [
      `string:${ITEM}`,
      `string:${name}`,
    ]);
  }
}
