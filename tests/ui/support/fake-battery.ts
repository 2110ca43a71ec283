import type { BatteryState } from '../../../ui/host/battery';
import type { FakeHost } from '../fakes/fake-host';

/** The host's view of the battery: answers `battery.get` and reports every change. */
export class FakeBattery {
  state: BatteryState;

  constructor(
    private readonly host: FakeHost,
    state: BatteryState = { available: true, onBattery: false, percentage: 80 },
  ) {
    this.state = state;
    host.handle('battery.get', () => this.state);
  }

  set(changes: Partial<BatteryState>): void {
    this.state = { ...this.state, ...changes };
    this.host.emit('battery', this.state);
  }
}
