import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AutostartService } from '../../ui/controller/settings/autostart-service';
import { SettingsStore } from '../../ui/controller/settings/settings-store';
import { FakeHost } from './fakes/fake-host';
import { FakeKeyValueStore } from './support/fake-key-value-store';
import { FakeLoginItem } from './support/fake-login-item';
import { callNames, installFakeHost, settle } from './support/host-setup';
import { hostError } from './support/host-error-matcher';

let host: FakeHost;
let settings: SettingsStore | undefined;
let autostart: AutostartService | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});

afterEach(() => {
  autostart?.dispose();
  settings?.dispose();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const loginItemCalls = () => callNames(host).filter((name) => name.startsWith('autostart.'));

async function start(): Promise<AutostartService> {
  settings = new SettingsStore();
  autostart = new AutostartService(settings);
  await settings.ready;
  await settle();
  return autostart;
}

describe('AutostartService', () => {
  it.each([
    [
      'on, registration removed elsewhere',
      true,
      false,
      ['autostart.isEnabled', 'autostart.enable'],
      true,
    ],
    [
      'off, registration added elsewhere',
      false,
      true,
      ['autostart.isEnabled', 'autostart.disable'],
      false,
    ],
    ['on and registered', true, true, ['autostart.isEnabled'], true],
    ['off and not registered', false, false, ['autostart.isEnabled'], false],
  ])(
    'after loading, setting %s: the setting wins',
    async (_, stored, registered, calls, finallyRegistered) => {
      new FakeKeyValueStore(host, { launchAtLogin: stored });
      const item = new FakeLoginItem(host, registered);
      const service = await start();
      expect(service.enabled.value).toBe(stored);
      expect(loginItemCalls()).toEqual(calls);
      expect(item.registered).toBe(finallyRegistered);
    },
  );

  it('touches nothing before the stored settings are merged', async () => {
    const kv = new FakeKeyValueStore(host, { launchAtLogin: true });
    new FakeLoginItem(host, false);
    const releaseEntries = kv.holdEntries();
    settings = new SettingsStore();
    autostart = new AutostartService(settings);
    await settle();
    expect(loginItemCalls()).toEqual([]);
    releaseEntries();
    await settle();
    expect(loginItemCalls()).toEqual(['autostart.isEnabled', 'autostart.enable']);
  });

  it('toggle flips the setting, which is persisted and registered', async () => {
    const kv = new FakeKeyValueStore(host);
    const item = new FakeLoginItem(host, false);
    const service = await start();

    service.toggle();
    await settle();
    expect(settings!.value.value.launchAtLogin).toBe(true);
    expect(kv.snapshot()['launchAtLogin']).toBe(true);
    expect(item.registered).toBe(true);

    service.set(false);
    await settle();
    expect(item.registered).toBe(false);
  });

  it('a change of another setting does not query the registration', async () => {
    new FakeKeyValueStore(host);
    new FakeLoginItem(host);
    await start();
    const before = loginItemCalls().length;
    settings!.update({ keepDisplayOn: false });
    await settle();
    expect(loginItemCalls()).toHaveLength(before);
  });

  it('a quick on-off while the system answers slowly ends unregistered', async () => {
    new FakeKeyValueStore(host);
    const item = new FakeLoginItem(host, false);
    const service = await start();

    const release = item.hold();
    service.set(true);
    await settle();
    service.set(false);
    await settle();
    release();
    await settle();
    expect(item.registered).toBe(false);
    expect(service.enabled.value).toBe(false);
  });

  it('a failed registration is logged and not retried until the setting changes', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    new FakeKeyValueStore(host, { launchAtLogin: true });
    const item = new FakeLoginItem(host, false);
    item.failWith = 'Failed to register the login item: refused';
    await start();
    expect(errors).toHaveBeenCalledWith(
      'Failed to update launch at login:',
      hostError('Failed to register the login item: refused'),
    );
    await vi.advanceTimersByTimeAsync(10_000);
    expect(loginItemCalls()).toEqual(['autostart.isEnabled']);
  });
});
