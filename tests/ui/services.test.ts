import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createServices, type Services } from '../../ui/controller/services';
import { FakeHost } from './fakes/fake-host';
import { FakeAwakeState } from './support/fake-awake-state';
import { FakeKeyValueStore } from './support/fake-key-value-store';
import { FakeLoginItem } from './support/fake-login-item';
import { callNames, installFakeHost, settle } from './support/host-setup';

const SAFARI = '/Applications/Safari.app';

let host: FakeHost;
let services: Services | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});

afterEach(() => {
  services?.dispose();
  services = undefined;
  vi.useRealTimers();
});

describe('createServices', () => {
  it('opens the settings before it asks for the awake status, and wires the services together', async () => {
    new FakeKeyValueStore(host, { keepDisplayOn: false, appsToWatch: [SAFARI] });
    new FakeAwakeState(host);
    new FakeLoginItem(host);
    host.handle('are_apps_running', () => true);

    services = createServices();
    expect(callNames(host)).toEqual([
      'os.locale',
      'store.load',
      'check_caffeinate_status',
      'battery.get',
      'automatic.facts',
      'control.commands',
      'holders.list',
      'theme',
    ]);

    await services.settings.ready;
    await settle();
    // The stored list starts the watcher, whose run carries the stored keepDisplayOn.
    expect(host.callsTo('start_caffeinate')).toEqual([
      { name: 'start_caffeinate', args: { duration: 0, keepDisplayOn: false } },
    ]);
    expect(services.caffeinate.running.value).toBe(true);
    expect(services.appWatcher.count.value).toBe(1);
    expect(services.autostart.enabled.value).toBe(false);
  });

  it('dispose ends every timer and subscription', async () => {
    new FakeKeyValueStore(host, { appsToWatch: [SAFARI] });
    new FakeAwakeState(host);
    new FakeLoginItem(host);
    host.handle('are_apps_running', () => false);
    services = createServices();
    await services.settings.ready;
    await settle();

    services.dispose();
    const sent = host.calls.length;
    host.emit('caffeinate-running', 1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(host.calls).toHaveLength(sent);
  });
});
