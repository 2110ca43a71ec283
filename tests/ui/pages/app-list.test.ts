import { describe, expect, test, vi } from 'vitest';
import { HostError } from '../../../ui/host/host-error';
import { filteredApps } from '../../../ui/pages/app-list/app-filter';
import { AppIconService } from '../../../ui/pages/app-list/app-icon-service';
import { readInstalledApps } from '../../../ui/pages/app-list/app-source';
import { typesIntoFilter } from '../../../ui/pages/app-list/filter-keys';
import {
  installedAppsFrom,
  removeAppSuffix,
  toggledSelection,
} from '../../../ui/pages/app-list/installed-app';
import { ReloadGate } from '../../../ui/pages/app-list/reload-gate';
import { versionText } from '../../../ui/pages/about/version-text';
import { deferred } from '../support/deferred';

describe('removeAppSuffix', () => {
  test.each([
    ['Safari.app', 'Safari'],
    ['Notes', 'Notes'],
    ['Preview.app.app', 'Preview.app'],
    ['Old.APP', 'Old.APP'],
    ['.app', ''],
    ['app', 'app'],
  ])('%j shows as %j', (name, shown) => {
    expect(removeAppSuffix(name)).toBe(shown);
  });
});

describe('toggledSelection', () => {
  test('appends in ticking order and removes wherever the path stands', () => {
    let selected = toggledSelection(['/a', '/b'], '/c');
    expect(selected).toEqual(['/a', '/b', '/c']);
    selected = toggledSelection(selected, '/a');
    expect(selected).toEqual(['/b', '/c']);
  });
});

describe('installedAppsFrom', () => {
  test('keeps records with a path and a name, and refuses anything but a list', () => {
    const firefox = { path: '/f.desktop', name: 'Firefox', icon: null, running: true };
    expect(installedAppsFrom([firefox, { name: 'No path' }, { path: '/p' }, null, 'x'])).toEqual([
      firefox,
    ]);
    expect(() => installedAppsFrom({ apps: [firefox] })).toThrow(TypeError);
  });
});

describe('readInstalledApps', () => {
  const firefox = { path: '/f.desktop', name: 'Firefox', icon: null, running: false };

  test('a list that arrived drops the uninstalled paths from the watch list', async () => {
    const cleanups: (readonly string[])[] = [];
    const settings = { cleanupUninstalledApps: (paths: readonly string[]) => cleanups.push(paths) };
    expect(await readInstalledApps(() => Promise.resolve([firefox]), settings)).toEqual([firefox]);
    expect(cleanups).toEqual([['/f.desktop']]);
  });

  test('a failed read gives null and leaves the watch list alone', async () => {
    const cleanups: (readonly string[])[] = [];
    const settings = { cleanupUninstalledApps: (paths: readonly string[]) => cleanups.push(paths) };
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    try {
      const read = () => Promise.reject(new HostError('Failed', 'permission denied'));
      expect(await readInstalledApps(read, settings)).toBeNull();
    } finally {
      errors.mockRestore();
    }
    expect(cleanups).toEqual([]);
  });
});

describe('typesIntoFilter', () => {
  const plain = {
    key: 'a',
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    isComposing: false,
    defaultPrevented: false,
  };
  test.each([
    ['a letter', plain, false, true],
    ['a letter while a row has focus', plain, true, true],
    ['space on the page', { ...plain, key: ' ' }, false, true],
    ['space while a row has focus', { ...plain, key: ' ' }, true, false],
    ['a named key', { ...plain, key: 'ArrowDown' }, false, false],
    ['a shortcut', { ...plain, ctrlKey: true }, false, false],
    ['a menu key', { ...plain, altKey: true }, false, false],
    ['a command key', { ...plain, metaKey: true }, false, false],
    ['a composed character', { ...plain, isComposing: true }, false, false],
    ['a key someone handled', { ...plain, defaultPrevented: true }, false, false],
  ])('%s: %#', (_what, event, focusedElsewhere, goes) => {
    expect(typesIntoFilter(event, focusedElsewhere)).toBe(goes);
  });
});

describe('AppIconService', () => {
  test('converts each icon path once and prefixes the PNG data', async () => {
    const asked: string[] = [];
    const icons = new AppIconService((path) => {
      asked.push(path);
      return Promise.resolve(`png-of-${path}`);
    });
    expect(await icons.getIcon('/A.icns')).toBe('data:image/png;base64,png-of-/A.icns');
    expect(await icons.getIcon('/A.icns')).toBe('data:image/png;base64,png-of-/A.icns');
    await icons.getIcon('/B.icns');
    expect(asked).toEqual(['/A.icns', '/B.icns']);
    expect([...icons.cache.keys()]).toEqual(['/A.icns', '/B.icns']);
  });

  test('rows asking for the same icon at once share one conversion', async () => {
    const answer = deferred<string>();
    let conversions = 0;
    const icons = new AppIconService(() => (conversions++, answer.promise));
    const both = Promise.all([icons.getIcon('/A.icns'), icons.getIcon('/A.icns')]);
    answer.resolve('x');
    expect(await both).toEqual(['data:image/png;base64,x', 'data:image/png;base64,x']);
    expect(conversions).toBe(1);
  });

  test('a failed conversion is not cached, so a later row tries again', async () => {
    let attempt = 0;
    const refusal = HostError.fromRejection('Failed to open file: /A.icns');
    const icons = new AppIconService(() =>
      attempt++ === 0 ? Promise.reject(refusal) : Promise.resolve('x'),
    );
    await expect(icons.getIcon('/A.icns')).rejects.toBe(refusal);
    expect(icons.cache.size).toBe(0);
    expect(await icons.getIcon('/A.icns')).toBe('data:image/png;base64,x');
  });
});

describe('ReloadGate', () => {
  test('no start within 500 ms of the last one, none while one runs', () => {
    let now = 1000;
    const gate = new ReloadGate(() => now);
    expect(gate.tryStart()).toBe(true);
    gate.finish();
    now += 499;
    expect(gate.tryStart()).toBe(false);
    now += 1;
    expect(gate.tryStart()).toBe(true);
    now += 2000;
    expect(gate.tryStart()).toBe(false);
    gate.finish();
    expect(gate.tryStart()).toBe(true);
  });

  test('a refused navigation does not push the next one back', () => {
    let now = 0;
    const gate = new ReloadGate(() => now);
    gate.tryStart();
    gate.finish();
    now = 400;
    expect(gate.tryStart()).toBe(false);
    now = 500;
    expect(gate.tryStart()).toBe(true);
  });
});

describe('versionText', () => {
  test.each([
    ['57', '1.4.0 (57)'],
    [null, '1.4.0'],
    ['', '1.4.0'],
    [57, '1.4.0'],
  ])('build %j gives %j', (build, text) => {
    expect(versionText('1.4.0', build)).toBe(text);
  });
});

describe('filteredApps', () => {
  const apps = [
    'Calendar.app',
    'Café Noir',
    'LibreOffice Calc',
    'Firefox',
    'İstanbul Maps',
    'Notes',
  ].map((name) => ({
    icon: null,
    name,
    path: `/x/${name}`,
    running: false,
  }));
  test.each([
    ['cal', ['Calendar.app', 'LibreOffice Calc']],
    ['CAFE', ['Café Noir']],
    ['café', ['Café Noir']],
    ['  office   calc ', ['LibreOffice Calc']],
    ['istanbul', ['İstanbul Maps']],
    ['.app', []],
    ['', ['Calendar.app', 'Café Noir', 'LibreOffice Calc', 'Firefox', 'İstanbul Maps', 'Notes']],
    ['zzz', []],
  ])('%j keeps %j', (query, names) => {
    expect(filteredApps(apps, query).map((app) => app.name)).toEqual(names);
  });
});
