import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { NO_SHORTCUT } from '../../../ui/shared/shortcut-status';
import { idleStatus } from '../../../ui/shared/awake-status';
import type { ControllerState } from '../../../ui/shared/controller-state';
import { DEFAULT_SETTINGS } from '../../../ui/shared/settings';
import type { ThemeColors } from '../../../ui/shared/theme/theme-colors';
import { HostError } from '../../../ui/host/host-error';
import { ControllerProxy } from '../../../ui/popover/controller-proxy';
import { Rejection, type FakeHost } from '../fakes/fake-host';
import { installFakeHost, settle } from '../support/host-setup';

const DARK: ThemeColors = {
  windowBackgroundColor: {
    hex: '#202020',
    hsla: 'hsla(0, 0%, 13%, 1)',
    rgba: 'rgba(32, 32, 32, 1)',
  },
};

function state(changes: {
  running?: boolean;
  apps?: readonly string[];
  colors?: ThemeColors | null;
  dark?: boolean | null;
  tag?: string;
  answered?: boolean;
}): ControllerState {
  return {
    caffeinate: { running: changes.running ?? false, status: idleStatus() },
    watchedApps: changes.apps ?? [],
    settings: DEFAULT_SETTINGS,
    theme: { colors: changes.colors ?? null, dark: changes.dark ?? null },
    shortcut: NO_SHORTCUT,
    locale: { tag: changes.tag ?? 'en-US', answered: changes.answered ?? true },
  };
}

let host: FakeHost;
let languages: string[];
let proxy: ControllerProxy;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  languages = [];
  proxy = new ControllerProxy({ set: (language) => void languages.push(language) });
});

afterEach(() => {
  proxy.dispose();
  vi.useRealTimers();
});

describe('the state the pages read', () => {
  it('follows each snapshot; an equal watch list stays the same list', () => {
    expect(proxy.caffeinate.running.value).toBe(false);
    expect(proxy.appWatcher.apps.value).toEqual([]);

    proxy.apply(state({ running: true, apps: ['/a.desktop'] }));
    expect(proxy.caffeinate.running.value).toBe(true);
    const apps = proxy.appWatcher.apps.value;
    expect(apps).toEqual(['/a.desktop']);

    // The list page resets its ticks on every new list: another change must not make one.
    proxy.apply(state({ running: false, apps: ['/a.desktop'] }));
    expect(proxy.appWatcher.apps.value).toBe(apps);
    proxy.apply(state({ apps: ['/a.desktop', '/b.desktop'] }));
    expect(proxy.appWatcher.apps.value).toEqual(['/a.desktop', '/b.desktop']);
  });

  it('gives the theme variables and dark flag of the snapshot', () => {
    expect(proxy.theme.variables.value).toEqual([]);
    expect(proxy.theme.dark.value).toBeUndefined();
    proxy.apply(state({ colors: DARK, dark: true }));
    expect(proxy.theme.variables.value).toContainEqual([
      '--apple-window-background-color',
      'hsla(0, 0%, 13%, 1)',
    ]);
    expect(proxy.theme.dark.value).toBe(true);
    const variables = proxy.theme.variables.value;
    proxy.apply(state({ colors: { ...DARK }, dark: true, running: true }));
    expect(proxy.theme.variables.value).toBe(variables);
  });

  it.each([
    ['no object', 'state'],
    ['no watch list', { ...state({}), watchedApps: undefined }],
    ['a path that is no text', { ...state({}), watchedApps: [1] }],
    ['no locale', { ...state({}), locale: null }],
  ])('ignores a snapshot with %s and keeps the last one', (_case, bad) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    proxy.apply(state({ running: true }));
    proxy.apply(bad);
    expect(proxy.caffeinate.running.value).toBe(true);
    expect(error).toHaveBeenCalledWith('Ignored a controller state of an unknown shape:', bad);
    error.mockRestore();
  });

  it('takes the language from the system locale of the snapshots, once the system has answered', async () => {
    let answer: string | undefined;
    void proxy.locale.waitForAnswer().then((tag) => (answer = tag));
    proxy.apply(state({ tag: '', answered: false }));
    await settle();
    expect(answer).toBeUndefined();

    proxy.apply(state({ tag: 'de-DE' }));
    await settle();
    expect(answer).toBe('de-DE');
    expect(proxy.locale.current.value).toBe('de-DE');
    expect(proxy.locale.translator.current.value).toBe('de');
    proxy.apply(state({ tag: 'fr-FR' }));
    expect(proxy.locale.translator.current.value).toBe('fr');
    expect(languages).toEqual(['de', 'fr']);
  });

  it('counts a system without a language as answered', async () => {
    let answer: string | undefined;
    void proxy.locale.waitForAnswer().then((tag) => (answer = tag));
    proxy.apply(state({ tag: '', answered: true }));
    await settle();
    expect(answer).toBe('');
    expect(proxy.locale.current.value).toBe('en-US');
  });
});

describe('the commands the pages give', () => {
  beforeEach(() => {
    host.handle('controller.start', () => ({ running: true }));
    host.handle('controller.stop', () => null);
    host.handle('controller.watch', () => null);
    host.handle('controller.cleanup', () => null);
  });

  it('go to the controller with their arguments', async () => {
    await expect(proxy.caffeinate.start({ timeout: 90 })).resolves.toEqual({ running: true });
    await proxy.caffeinate.start({});
    await proxy.caffeinate.stop();
    proxy.appWatcher.watch(['/a.desktop']);
    await settle();
    expect(host.calls).toEqual([
      { name: 'controller.start', args: { timeout: 90 } },
      { name: 'controller.start', args: {} },
      { name: 'controller.stop', args: {} },
      { name: 'controller.watch', args: { paths: ['/a.desktop'] } },
    ]);
  });

  it('say when the shortcut page takes keys: a page replaced by the next gives its last word only', async () => {
    host.handle('controller.shortcutCapture', () => null);
    const sent = () => host.callsTo('controller.shortcutCapture').map((c) => c.args['capturing']);
    proxy.shortcut.capture(true);
    await settle();
    // The shortcut page shown again: the old one leaves as the new one comes.
    proxy.shortcut.capture(false);
    proxy.shortcut.capture(true);
    await settle();
    // Another page in its place.
    proxy.shortcut.capture(false);
    await settle();
    expect(sent()).toEqual([true, true, false]);

    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    host.handle('controller.shortcutCapture', () => {
      throw new Rejection('controller.shortcutCapture: too many commands waiting');
    });
    proxy.shortcut.capture(true);
    await settle();
    expect(console.error).toHaveBeenCalledWith(
      'Failed to tell of the keys taken:',
      expect.anything(),
    );
  });

  it('reject with the controller\u2019s error', async () => {
    host.handle('controller.start', () => {
      throw new Rejection({ AssertionCreationFailed: { code: 5 } });
    });
    const failure = proxy.caffeinate.start({}).catch((error: unknown) => error);
    await expect(failure).resolves.toMatchObject({
      code: 'AssertionCreationFailed',
      detail: { code: 5 },
    });
    expect(await failure).toBeInstanceOf(HostError);
  });

  it('ask for a clean-up only when a watched path is no longer installed', async () => {
    proxy.apply(state({ apps: ['/a.desktop', '/b.desktop'] }));
    proxy.settings.cleanupUninstalledApps(['/a.desktop', '/b.desktop', '/c.desktop']);
    await settle();
    expect(host.callsTo('controller.cleanup')).toEqual([]);

    proxy.settings.cleanupUninstalledApps(['/a.desktop', '/c.desktop']);
    await settle();
    expect(host.callsTo('controller.cleanup')).toEqual([
      { name: 'controller.cleanup', args: { paths: ['/a.desktop', '/c.desktop'] } },
    ]);
  });
});
