import type { Unlisten } from './events';
import { invoke, listen } from './transport/calls';
import type { Menu } from './menu';

/** A tray icon created by the host, addressed by its identifier. */
export class TrayIcon {
  private constructor(readonly id: string) {}

  /** The tray icon with this identifier, or null when the host made none. */
  static async getById(id: string): Promise<TrayIcon | null> {
    return (await invoke<boolean>('tray.getById', { id })) ? new TrayIcon(id) : null;
  }
  setMenu(menu: Menu): Promise<null> {
    return invoke('tray.setMenu', { id: this.id, menu: menu.rid });
  }
  setShowMenuOnLeftClick(show: boolean): Promise<null> {
    return invoke('tray.setShowMenuOnLeftClick', { id: this.id, show });
  }
  /** An ICO or PNG file. */
  setIcon(path: string): Promise<null> {
    return invoke('tray.setIcon', { id: this.id, path });
  }
  setTitle(title: string | null): Promise<null> {
    return invoke('tray.setTitle', { id: this.id, title });
  }
}

/** Another start of the program handed over to this one. */
export function onActivate(handler: () => void): Unlisten {
  return listen('activate', handler);
}
