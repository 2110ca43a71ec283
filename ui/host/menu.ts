import { invoke, listen, type Unlisten } from './transport/calls';

export type MenuRowKind = 'normal' | 'icon' | 'check' | 'submenu' | 'separator';
export type StatusImage =
  | 'NSImageNameStatusNone'
  | 'NSImageNameStatusAvailable'
  | 'NSImageNameStatusPartiallyAvailable'
  | 'NSImageNameStatusUnavailable';

/** A row of a native menu as the page describes it. */
export interface MenuRowSpec {
  kind?: MenuRowKind;
  id?: string;
  text?: string;
  enabled?: boolean;
  checked?: boolean;
  icon?: StatusImage;
  /** For example "CmdOrCtrl+Q". */
  accelerator?: string;
  items?: MenuRowSpec[];
}

/** A row as the shell reports it. */
export interface MenuRowInfo {
  rid: number;
  id: string | null;
  kind: MenuRowKind;
  text: string;
  enabled: boolean;
  checked: boolean;
}

/** A click on a row: its id, or for rows without one, its position in its (sub)menu. */
export interface MenuAction {
  rid: number;
  id: string | null;
  parentId: string | null;
  position: number | null;
}

/** One row of a native menu. */
export class MenuRow {
  constructor(readonly rid: number) {}
  setText(text: string): Promise<null> {
    return invoke('menu.setText', { rid: this.rid, text });
  }
  setEnabled(enabled: boolean): Promise<null> {
    return invoke('menu.setEnabled', { rid: this.rid, enabled });
  }
  setChecked(checked: boolean): Promise<null> {
    return invoke('menu.setChecked', { rid: this.rid, checked });
  }
  setIcon(icon: StatusImage): Promise<null> {
    return invoke('menu.setIcon', { rid: this.rid, icon });
  }
  /** The rows of this (sub)menu as the shell reports them, handles included. */
  rows(): Promise<MenuRowInfo[]> {
    return invoke<MenuRowInfo[]>('menu.items', { rid: this.rid });
  }
  /** Adds a row to this menu or submenu at `position`. */
  async insert(item: MenuRowSpec, position: number): Promise<MenuRow> {
    return new MenuRow(await invoke<number>('menu.insert', { rid: this.rid, item, position }));
  }
  /** Takes a row out of this menu or submenu. */
  remove(row: MenuRow): Promise<null> {
    return invoke('menu.remove', { rid: this.rid, item: row.rid });
  }
}

/** A native menu built by the shell. */
export class Menu extends MenuRow {
  static async create(items: MenuRowSpec[]): Promise<Menu> {
    return new Menu(await invoke<number>('menu.create', { items }));
  }
}

/** Every click on a row of any menu. */
export function onMenuAction(handler: (action: MenuAction) => void): Unlisten {
  return listen<MenuAction>('menu-action', handler);
}

/** The tray menu is about to open: rows that tell what is true now may bring themselves up to date. */
export function onMenuOpening(handler: () => void): Unlisten {
  return listen<unknown>('menu-opening', () => handler());
}
