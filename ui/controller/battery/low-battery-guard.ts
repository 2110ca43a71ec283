import { notice } from '../../host/notice';
import type { Translator } from '../../i18n/translator';
import { holdBackStarts, type AwakeControl } from '../app-watcher/app-watcher-service';
import { failureText } from '../caffeinate/awake-failure';
import type { CaffeinateService } from '../caffeinate/caffeinate-service';
import { derived, reactive, type Dispose, type ReadonlyReactive, whenTurnsTrue } from '../reactive';
import type { SettingsStore } from '../settings/settings-store';
import type { BatteryService } from './battery-service';

export interface LowBatteryGuardDependencies {
  readonly settings: SettingsStore;
  readonly battery: BatteryService;
  readonly caffeinate: CaffeinateService;
  readonly locale: { readonly translator: Translator };
}

/**
 * Ends runs when the computer runs on a low battery, if the setting asks for it. It acts when the
 * condition becomes true, also on a run kept by watched applications, and holds the app watcher
 * back while the condition lasts. A run a person starts meanwhile is theirs: the guard acts again
 * only once the condition has cleared and returned.
 */
export class LowBatteryGuard {
  /** Whether the condition holds: the setting is on and the battery is low. */
  readonly holds: ReadonlyReactive<boolean>;
  /** What the app watcher drives: the awake state, with its starts held back while `holds`. */
  readonly watcherControl: AwakeControl;
  // Nothing is decided on the default settings: the stored ones may turn the guard off.
  private readonly settingsRead = reactive(false);
  private readonly stopGuarding: Dispose;

  constructor(private readonly deps: LowBatteryGuardDependencies) {
    const { settings, battery, caffeinate } = deps;
    this.holds = derived(
      () => this.settingsRead.value && settings.value.value.stopOnLowBattery && battery.low.value,
    );
    void settings.ready.then(() => {
      this.settingsRead.value = true;
    });
    this.stopGuarding = whenTurnsTrue(this.holds, () => void this.stopForLowBattery());
    this.watcherControl = holdBackStarts(caffeinate, this.holds, () => this.stopForLowBattery());
  }

  dispose(): void {
    this.stopGuarding();
  }

  private async stopForLowBattery(): Promise<void> {
    const { caffeinate, battery, locale } = this.deps;
    if (!caffeinate.running.peek()) return;
    try {
      await caffeinate.stop();
    } catch (error) {
      console.error(`Failed to stop caffeinate on low battery: ${failureText(error)}`);
      return;
    }
    const { translator } = locale;
    const percentage = Math.round(battery.state.peek().percentage);
    try {
      await notice.show(
        translator.translate('notice.lowBattery.title'),
        translator.translate('notice.lowBattery.body', { value: percentage }),
      );
    } catch (error) {
      console.error(`Failed to show a notice: ${failureText(error)}`);
    }
  }
}
