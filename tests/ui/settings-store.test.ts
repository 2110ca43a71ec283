import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { JsonValue } from '../../ui/host/store';
import { DEFAULT_SETTINGS, SETTINGS_KEYS } from '../../ui/shared/settings';
import { SettingsStore } from '../../ui/controller/settings/settings-store';
import { FakeHost, Rejection } from './fakes/fake-host';
import { FakeKeyValueStore } from './support/fake-key-value-store';
import { installFakeHost, settle } from './support/host-setup';

let host: FakeHost;
let store: SettingsStore | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});

afterEach(() => {
  store?.dispose();
  store = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function open(): Promise<SettingsStore> {
  store = new SettingsStore();
  await store.ready;
  await settle();
  return store;
}

const writes = () =>
  host.callsTo('store.set').map((call) => [call.args['key'], call.args['value']]);

describe('loading', () => {
  it('opens store.json with the defaults and automatic saving', async () => {
    new FakeKeyValueStore(host);
    await open();
    expect(host.callsTo('store.load')).toEqual([
      {
        name: 'store.load',
        args: {
          path: 'store.json',
          defaults: {
            launchAtLogin: false,
            keepDisplayOn: true,
            appsToWatch: [],
            notifyWhenRunEnds: true,
            stopOnLowBattery: true,
            whileMediaPlays: false,
            whileFullScreen: false,
            onlyOnMainsPower: false,
            toggleShortcut: '',
          },
          autoSave: true,
        },
      },
    ]);
  });

  it.each<[string, Record<string, JsonValue> | undefined, object]>([
    ['no file', undefined, {}],
    ['only keepDisplayOn false', { keepDisplayOn: false }, { keepDisplayOn: false }],
    [
      'every key stored',
      {
        launchAtLogin: true,
        keepDisplayOn: false,
        appsToWatch: ['/Applications/B.app', '/Applications/A.app'],
        notifyWhenRunEnds: false,
        stopOnLowBattery: false,
        whileMediaPlays: true,
        whileFullScreen: true,
        onlyOnMainsPower: true,
        toggleShortcut: 'Ctrl+Alt+K',
      },
      {
        launchAtLogin: true,
        keepDisplayOn: false,
        appsToWatch: ['/Applications/B.app', '/Applications/A.app'],
        notifyWhenRunEnds: false,
        stopOnLowBattery: false,
        whileMediaPlays: true,
        whileFullScreen: true,
        onlyOnMainsPower: true,
        toggleShortcut: 'Ctrl+Alt+K',
      },
    ],
    // A file written before the notice and battery settings existed: both default to on.
    [
      'a file without the newer keys',
      { launchAtLogin: true, keepDisplayOn: false, appsToWatch: [] },
      {
        launchAtLogin: true,
        keepDisplayOn: false,
        notifyWhenRunEnds: true,
        stopOnLowBattery: true,
        toggleShortcut: '',
      },
    ],
    ['notifyWhenRunEnds as the number 0', { notifyWhenRunEnds: 0 }, {}],
    ['stopOnLowBattery as the text "no"', { stopOnLowBattery: 'no' }, {}],
    ['whileMediaPlays as the number 1', { whileMediaPlays: 1 }, {}],
    ['onlyOnMainsPower as the text "true"', { onlyOnMainsPower: 'true' }, {}],
    ['keepDisplayOn as the text "false"', { keepDisplayOn: 'false' }, {}],
    ['launchAtLogin as a number', { launchAtLogin: 1 }, {}],
    ['launchAtLogin null', { launchAtLogin: null }, {}],
    ['toggleShortcut as a number', { toggleShortcut: 75 }, {}],
    ['toggleShortcut as a list', { toggleShortcut: ['Ctrl', 'K'] }, {}],
    ['appsToWatch as a text', { appsToWatch: '/Applications/A.app' }, {}],
    ['appsToWatch as an object', { appsToWatch: { 0: '/Applications/A.app' } }, {}],
    [
      'appsToWatch with a non-text element',
      { appsToWatch: ['/Applications/A.app', 3, null] },
      { appsToWatch: ['/Applications/A.app'] },
    ],
  ])(
    '%s: merges the well-typed values over the defaults, then writes all keys back',
    async (_, file, expected) => {
      const kv = new FakeKeyValueStore(host, file);
      const settings = await open();
      const merged = { ...DEFAULT_SETTINGS, ...expected };
      expect(settings.value.value).toEqual(merged);
      expect(settings.loaded.value).toBe(true);
      expect(writes()).toEqual([
        ['launchAtLogin', merged.launchAtLogin],
        ['keepDisplayOn', merged.keepDisplayOn],
        ['appsToWatch', merged.appsToWatch],
        ['notifyWhenRunEnds', merged.notifyWhenRunEnds],
        ['stopOnLowBattery', merged.stopOnLowBattery],
        ['whileMediaPlays', merged.whileMediaPlays],
        ['whileFullScreen', merged.whileFullScreen],
        ['onlyOnMainsPower', merged.onlyOnMainsPower],
        ['toggleShortcut', merged.toggleShortcut],
      ]);
      expect(kv.snapshot()).toMatchObject(merged);
    },
  );

  it('never writes before the stored values are merged in', async () => {
    const kv = new FakeKeyValueStore(host, {
      keepDisplayOn: false,
      appsToWatch: ['/Applications/A.app'],
    });
    const releaseEntries = kv.holdEntries();

    store = new SettingsStore();
    await settle();
    // A change made while loading, and the defaults, must not reach the file.
    store.update({ launchAtLogin: true });
    await settle();
    expect(host.callsTo('store.set')).toEqual([]);

    releaseEntries();
    await store.ready;
    await settle();
    expect(store.value.value).toEqual({
      ...DEFAULT_SETTINGS,
      keepDisplayOn: false,
      appsToWatch: ['/Applications/A.app'],
    });
    expect(writes()).toEqual([
      ['launchAtLogin', false],
      ['keepDisplayOn', false],
      ['appsToWatch', ['/Applications/A.app']],
      ['notifyWhenRunEnds', true],
      ['stopOnLowBattery', true],
      ['whileMediaPlays', false],
      ['whileFullScreen', false],
      ['onlyOnMainsPower', false],
      ['toggleShortcut', ''],
    ]);
  });

  it('keeps an unknown member of the file untouched', async () => {
    const kv = new FakeKeyValueStore(host, { version: 3, keepDisplayOn: false });
    const settings = await open();
    settings.update({ keepDisplayOn: true });
    await settle();
    expect(writes().map(([key]) => key)).not.toContain('version');
    expect(kv.snapshot()).toEqual({
      version: 3,
      launchAtLogin: false,
      keepDisplayOn: true,
      appsToWatch: [],
      notifyWhenRunEnds: true,
      stopOnLowBattery: true,
      whileMediaPlays: false,
      whileFullScreen: false,
      onlyOnMainsPower: false,
      toggleShortcut: '',
    });
  });

  it.each([
    ['the store cannot be opened', 'store.load'],
    ['its entries cannot be listed', 'store.entries'],
  ])('when %s: defaults stay, nothing is ever written', async (_, failing) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    new FakeKeyValueStore(host, { keepDisplayOn: false });
    host.handle(failing, () => {
      throw new Rejection('Failed to open file: permission denied');
    });
    const settings = await open();
    settings.update({ keepDisplayOn: false });
    await settle();
    expect(settings.value.value).toEqual({ ...DEFAULT_SETTINGS, keepDisplayOn: false });
    expect(settings.loaded.value).toBe(false);
    expect(host.callsTo('store.set')).toEqual([]);
    expect(errors).toHaveBeenCalled();
  });
});

describe('writing back', () => {
  it('writes every key after every replacement, so the store ends with the latest record', async () => {
    const kv = new FakeKeyValueStore(host);
    const settings = await open();
    host.calls.length = 0;

    settings.update({ keepDisplayOn: false });
    await settle();
    settings.update({ keepDisplayOn: true });
    await settle();
    settings.update({ appsToWatch: ['/Applications/A.app'] });
    await settle();

    const rest = [
      ['notifyWhenRunEnds', true],
      ['stopOnLowBattery', true],
      ['whileMediaPlays', false],
      ['whileFullScreen', false],
      ['onlyOnMainsPower', false],
      ['toggleShortcut', ''],
    ];
    expect(writes()).toEqual([
      ['launchAtLogin', false],
      ['keepDisplayOn', false],
      ['appsToWatch', []],
      ...rest,
      ['launchAtLogin', false],
      ['keepDisplayOn', true],
      ['appsToWatch', []],
      ...rest,
      ['launchAtLogin', false],
      ['keepDisplayOn', true],
      ['appsToWatch', ['/Applications/A.app']],
      ...rest,
    ]);
    expect(kv.snapshot()).toEqual({
      ...DEFAULT_SETTINGS,
      appsToWatch: ['/Applications/A.app'],
    });
  });

  it('a failed write is logged and the next change writes again', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    new FakeKeyValueStore(host);
    const settings = await open();
    host.handle('store.set', () => {
      throw new Rejection('disk full');
    });
    settings.update({ keepDisplayOn: false });
    await settle();
    expect(errors).toHaveBeenCalledTimes(SETTINGS_KEYS.length);

    new FakeKeyValueStore(host); // writes work again
    settings.update({ launchAtLogin: true });
    await settle();
    expect(writes().slice(-SETTINGS_KEYS.length)).toEqual([
      ['launchAtLogin', true],
      ['keepDisplayOn', false],
      ['appsToWatch', []],
      ['notifyWhenRunEnds', true],
      ['stopOnLowBattery', true],
      ['whileMediaPlays', false],
      ['whileFullScreen', false],
      ['onlyOnMainsPower', false],
      ['toggleShortcut', ''],
    ]);
  });
});

describe('cleanupUninstalledApps', () => {
  const A = '/Applications/A.app';
  const B = '/Applications/B.app';
  const C = '/Users/me/Applications/C.app';

  it.each([
    ['all watched apps installed', [B, C, A], [C, A, B]],
    ['one removed', [A, B], [A, B]],
    ['the comparison is exact text', [A, B, C.toLowerCase()], [A, B]],
    ['none installed', [], []],
  ])('%s', async (_, installed, kept) => {
    new FakeKeyValueStore(host, { appsToWatch: [C, A, B] });
    const settings = await open();
    const before = settings.value.value;
    host.calls.length = 0;

    settings.cleanupUninstalledApps(installed);
    await settle();

    if (kept.length === before.appsToWatch.length) {
      // Nothing removed: no replacement, so no write and no restart of the watcher.
      expect(settings.value.value).toBe(before);
      expect(host.callsTo('store.set')).toEqual([]);
    } else {
      expect(settings.value.value).toEqual({ ...before, appsToWatch: kept });
      expect(writes()).toContainEqual(['appsToWatch', kept]);
    }
  });
});
