import type { Menu, MenuRowSpec } from '../../host/menu';
import { HeldRow } from './held-row';

/**
 * A row that comes and goes: inserted at its position when it has a text, relabelled while it
 * stays, removed when it has none. Its handle is kept from the insert to the removal.
 */
export class DynamicRow {
  private held: HeldRow | null = null;

  constructor(
    private readonly menu: Menu,
    private readonly spec: (text: string) => MenuRowSpec,
    private readonly position: number,
  ) {}

  async show(text: string | null): Promise<void> {
    const held = this.held;
    if (text === null) {
      if (!held) return;
      // A row the shell could not remove is not tried again; it may be gone already.
      this.held = null;
      await this.menu.remove(held.row);
    } else if (held) {
      await held.setText(text);
    } else {
      const spec = this.spec(text);
      const row = await this.menu.insert(spec, this.position);
      this.held = new HeldRow(row, { text, enabled: spec.enabled ?? true, checked: false });
    }
  }
}
