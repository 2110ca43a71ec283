import { vi } from 'vitest';
import { AppWatcherService } from '../../../ui/controller/app-watcher/app-watcher-service';
import { BatteryService } from '../../../ui/controller/battery/battery-service';
import { LowBatteryGuard } from '../../../ui/controller/battery/low-battery-guard';
import { CaffeinateService } from '../../../ui/controller/caffeinate/caffeinate-service';
import { ControlService } from '../../../ui/controller/control/control-service';
import { RunEndNotices } from '../../../ui/controller/run-end/run-end-notices';
import { SettingsStore } from '../../../ui/controller/settings/settings-store';
import type { BatteryState } from '../../../ui/host/battery';
import type { JsonValue } from '../../../ui/host/store';
import { TABLES } from '../../../ui/i18n/tables';
import { Translator } from '../../../ui/i18n/translator';
import type { FakeHost } from '../fakes/fake-host';
import { FakeAwakeState } from './fake-awake-state';
import { FakeBattery } from './fake-battery';
import { FakeControl } from './fake-control';
import { FakeKeyValueStore } from './fake-key-value-store';
import { FakeNotices } from './fake-notices';
import { installFakeHost, settle } from './host-setup';

export interface ControllerOptions {
  /** What `store.json` holds at start. */
  readonly stored?: Record<string, JsonValue>;
  readonly battery?: BatteryState;
  /** Set up the host before the services start. */
  readonly before?: (fixture: ControllerFixture) => void;
}

/**
 * The UI controller's run services wired as the program wires them (no menu, no popover), over
 * a fake host with its awake state, store, notices, battery and control interface.
 */
export class ControllerFixture {
  readonly host: FakeHost;
  readonly awake: FakeAwakeState;
  readonly store: FakeKeyValueStore;
  readonly notices: FakeNotices;
  readonly battery: FakeBattery;
  readonly control: FakeControl;
  /** Paths the fake system reports as running. */
  readonly runningApps = new Set<string>();
  readonly translator = new Translator();
  settings!: SettingsStore;
  caffeinate!: CaffeinateService;
  batteryService!: BatteryService;
  guard!: LowBatteryGuard;
  appWatcher!: AppWatcherService;
  runEndNotices!: RunEndNotices;
  controlService!: ControlService;

  private constructor(options: ControllerOptions) {
    this.host = installFakeHost();
    this.awake = new FakeAwakeState(this.host);
    this.store = new FakeKeyValueStore(this.host, options.stored);
    this.notices = new FakeNotices(this.host);
    this.battery = new FakeBattery(this.host, options.battery);
    this.control = new FakeControl(this.host);
    this.host.handle('are_apps_running', (args) =>
      (args['apps'] as string[]).some((path) => this.runningApps.has(path)),
    );
    for (const [language, table] of Object.entries(TABLES))
      this.translator.register(language, table);
    options.before?.(this);
  }

  private startServices(): void {
    const locale = { translator: this.translator };
    this.settings = new SettingsStore();
    this.caffeinate = new CaffeinateService(this.settings);
    this.batteryService = new BatteryService();
    this.guard = new LowBatteryGuard({
      settings: this.settings,
      battery: this.batteryService,
      caffeinate: this.caffeinate,
      locale,
    });
    this.appWatcher = new AppWatcherService(this.settings, this.guard.watcherControl);
    this.runEndNotices = new RunEndNotices({
      settings: this.settings,
      caffeinate: this.caffeinate,
      locale,
    });
    this.controlService = new ControlService({
      settings: this.settings,
      caffeinate: this.caffeinate,
      appWatcher: this.appWatcher,
    });
  }

  /** Starts the services and waits until the stored settings and first answers are in. */
  static async start(options: ControllerOptions = {}): Promise<ControllerFixture> {
    const fixture = new ControllerFixture(options);
    fixture.startServices();
    await fixture.settings.ready;
    await settle();
    return fixture;
  }

  /** Lets time pass, with every answer and reaction that falls due. */
  async advance(ms: number): Promise<void> {
    await vi.advanceTimersByTimeAsync(ms);
    await settle();
  }

  /** The awake commands sent to the host, with their arguments. */
  awakeCommands(): Array<{ name: string; args: Record<string, unknown> }> {
    return this.host.calls
      .filter((call) => call.name === 'start_caffeinate' || call.name === 'stop_caffeinate')
      .map(({ name, args }) => ({ name, args }));
  }

  dispose(): void {
    this.controlService.dispose();
    this.runEndNotices.dispose();
    this.appWatcher.dispose();
    this.guard.dispose();
    this.batteryService.dispose();
    this.caffeinate.dispose();
    this.settings.dispose();
  }
}
