import type { MenuRow, MenuRowSpec } from '../../host/menu';
import { HeldRow } from './held-row';

/**
 * A row that comes and goes in a menu or submenu: inserted at its position when it has a text,
 * relabelled while it stays, removed when it has none. Its handle is kept from the insert (or
 * from when the menu was made with it) to the removal. A check row keeps its mark while it is
 * away and is inserted with it.
 */
export class DynamicRow {
  private checked = false;

  constructor(
    private readonly parent: MenuRow,
    private readonly spec: (text: string, checked: boolean) => MenuRowSpec,
    private readonly position: number,
    private held: HeldRow | null = null,
  ) {}

  async show(text: string | null): Promise<void> {
    const held = this.held;
    if (text === null) {
      if (!held) return;
      // A row the shell could not remove is not tried again; it may be gone already.
      this.held = null;
      await this.parent.remove(held.row);
    } else if (held) {
      await held.setText(text);
    } else {
      const spec = this.spec(text, this.checked);
      const row = await this.parent.insert(spec, this.position);
      this.held = new HeldRow(row, {
        text,
        enabled: spec.enabled ?? true,
        checked: spec.checked ?? false,
      });
    }
  }

  async setChecked(checked: boolean): Promise<void> {
    this.checked = checked;
    await this.held?.setChecked(checked);
  }
}
