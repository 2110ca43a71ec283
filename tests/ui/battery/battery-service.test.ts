import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BatteryService } from '../../../ui/controller/battery/battery-service';
import type { FakeHost } from '../fakes/fake-host';
import { deferred } from '../support/deferred';
import { installFakeHost, settle } from '../support/host-setup';

let host: FakeHost;
let service: BatteryService | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});

afterEach(() => {
  service?.dispose();
  service = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('BatteryService', () => {
  it.each<[string, unknown, boolean, boolean]>([
    ['on battery at 20%', { available: true, onBattery: true, percentage: 20 }, true, true],
    ['on battery at 20.4%', { available: true, onBattery: true, percentage: 20.4 }, true, false],
    ['on the charger at 5%', { available: true, onBattery: false, percentage: 5 }, true, false],
    ['no battery', { available: false, onBattery: true, percentage: 0 }, false, false],
    ['a percentage as text', { available: true, onBattery: true, percentage: '5' }, false, false],
    ['no object', null, false, false],
  ])('%s: available and low as reported', async (_, report, available, low) => {
    host.handle('battery.get', () => report);
    service = new BatteryService();
    await settle();
    expect([service.available.value, service.low.value]).toEqual([available, low]);
  });

  it('an older host without the facility means no battery', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    service = new BatteryService();
    await settle();
    expect(service.available.value).toBe(false);
    expect(errors).toHaveBeenCalledWith(expect.stringContaining('battery.get'));
  });

  it('an event is newer than the answer to a query still on its way', async () => {
    const answer = deferred<unknown>();
    host.handle('battery.get', () => answer.promise);
    service = new BatteryService();
    host.emit('battery', { available: true, onBattery: true, percentage: 10 });
    answer.resolve({ available: true, onBattery: false, percentage: 90 });
    await settle();
    expect(service.state.value).toEqual({ available: true, onBattery: true, percentage: 10 });
  });
});
