import { MenuRow } from '../../host/menu';
import { HeldRow } from './held-row';

/** The rows of a menu as made, by id, and the rows of each submenu with an id, in order. */
export interface HeldMenuRows {
  readonly byId: ReadonlyMap<string, HeldRow>;
  readonly inSubmenu: ReadonlyMap<string, readonly HeldRow[]>;
}

/**
 * Asks the shell once for the rows of a new menu and its submenus, with the handles and what they
 * show, so later updates address them directly instead of looking each up again.
 */
export async function holdMenuRows(menu: MenuRow): Promise<HeldMenuRows> {
  const byId = new Map<string, HeldRow>();
  const inSubmenu = new Map<string, HeldRow[]>();
  const walk = async (parent: MenuRow, parentId: string | null): Promise<void> => {
    const infos = await parent.rows();
    const held = infos.map(
      ({ rid, text, enabled, checked }) =>
        new HeldRow(new MenuRow(rid), { text, enabled, checked }),
    );
    if (parentId !== null) inSubmenu.set(parentId, held);
    for (const [position, info] of infos.entries()) {
      const row = held[position];
      if (info.id === null || !row) continue;
      byId.set(info.id, row);
      if (info.kind === 'submenu') await walk(row.row, info.id);
    }
  };
  await walk(menu, null);
  return { byId, inSubmenu };
}
