import type { MenuRow, StatusImage } from '../../host/menu';

/** What a row shows, as far as the menu has set it. */
export interface RowLook {
  text: string;
  enabled: boolean;
  checked: boolean;
  icon: StatusImage;
}

/**
 * A menu row's handle, kept from when the row was made, with what the row shows. Setting a value
 * it already shows costs no host call. A refused call forgets the value, so the next update sends
 * it again.
 */
export class HeldRow {
  private readonly shown: Partial<RowLook>;

  constructor(
    readonly row: MenuRow,
    shown: Partial<RowLook> = {},
  ) {
    this.shown = { ...shown };
  }

  /** Records what the row shows without telling the host, for values the shell does not report. */
  assume(shown: Partial<RowLook>): void {
    Object.assign(this.shown, shown);
  }

  setText(text: string): Promise<void> {
    return this.send('text', text, () => this.row.setText(text));
  }
  setEnabled(enabled: boolean): Promise<void> {
    return this.send('enabled', enabled, () => this.row.setEnabled(enabled));
  }
  setChecked(checked: boolean): Promise<void> {
    return this.send('checked', checked, () => this.row.setChecked(checked));
  }
  setIcon(icon: StatusImage): Promise<void> {
    return this.send('icon', icon, () => this.row.setIcon(icon));
  }

  private async send<K extends keyof RowLook>(
    field: K,
    value: RowLook[K],
    call: () => Promise<unknown>,
  ): Promise<void> {
    if (this.shown[field] === value) return;
    this.shown[field] = value;
    try {
      await call();
    } catch (error) {
      delete this.shown[field];
      throw error;
    }
  }
}
