import { autostart } from '../../host/autostart';
import { derived, reaction, type Dispose, type ReadonlyReactive } from '../reactive';
import type { SettingsStore } from './settings-store';

/**
 * Keeps the launch-at-login registration in line with the `launchAtLogin` setting, which is the
 * master: once the stored settings are loaded, and on every change of the setting.
 */
export class AutostartService {
  readonly enabled: ReadonlyReactive<boolean>;
  private readonly stopReconciling: Dispose;
  // Reconciliations run one after another: each reads the setting when it begins, so a quick
  // on-off cannot leave the registration at the older value.
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly settings: SettingsStore) {
    this.enabled = derived(() => settings.value.value.launchAtLogin);
    this.stopReconciling = reaction(() => {
      if (!settings.loaded.value) return;
      void this.enabled.value;
      this.queue = this.queue.then(() => this.reconcile());
    });
  }

  set(enabled: boolean): void {
    this.settings.update({ launchAtLogin: enabled });
  }

  toggle(): void {
    this.set(!this.enabled.peek());
  }

  dispose(): void {
    this.stopReconciling();
  }

  private async reconcile(): Promise<void> {
    const wanted = this.enabled.peek();
    try {
      const registered = await autostart.isEnabled();
      if (wanted && !registered) await autostart.enable();
      else if (!wanted && registered) await autostart.disable();
    } catch (error) {
      console.error('Failed to update launch at login:', error);
    }
  }
}
