import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AwakeStatus } from '../../../ui/shared/awake-status';
import { idleStatus } from '../../../ui/shared/awake-status';
import type { ControllerState } from '../../../ui/shared/controller-state';
import { PageLink } from '../../../ui/controller/popover/page-link';
import { MAX_PATHS } from '../../../ui/controller/popover/popover-commands';
import { derived, reactive } from '../../../ui/controller/reactive';
import { DEFAULT_SETTINGS, type Settings } from '../../../ui/shared/settings';
import { NO_SHORTCUT, type ShortcutStatus } from '../../../ui/shared/shortcut-status';
import type { ThemeColors } from '../../../ui/shared/theme/theme-colors';
import { HostError } from '../../../ui/host/host-error';
import { Rejection, type FakeHost } from '../fakes/fake-host';
import { installFakeHost, settle } from '../support/host-setup';

const RUNNING: AwakeStatus = {
  running: true,
  pid: 7,
  duration: 60,
  starttime: 'Mon, 03 Mar 2025 09:00:00 +0000',
  error: null,
};
const COLOURS: ThemeColors = {
  windowBackgroundColor: {
    hex: '#202020',
    hsla: 'hsla(0, 0%, 13%, 1)',
    rgba: 'rgba(32, 32, 32, 1)',
  },
};

/** The controller's services as far as the link reads and drives them. */
class Sources {
  readonly status = reactive<AwakeStatus>(idleStatus());
  readonly settingsValue = reactive<Settings>(DEFAULT_SETTINGS);
  readonly colours = reactive<ThemeColors | null>(null);
  readonly dark = reactive<boolean | undefined>(undefined);
  readonly tag = reactive('');
  readonly answered = reactive(false);
  readonly calls: Array<[string, unknown]> = [];
  startAnswer: () => Promise<AwakeStatus> = () => Promise.resolve(RUNNING);

  readonly caffeinate = {
    status: this.status,
    // Follows the status, as the real service's does.
    running: derived(() => this.status.value.running),
    start: (options: { readonly timeout?: number }) => {
      this.calls.push(['start', options]);
      return this.startAnswer();
    },
    stop: () => {
      this.calls.push(['stop', undefined]);
      return Promise.resolve();
    },
  };
  readonly appWatcher = {
    apps: reactive<readonly string[]>([]),
    watch: (paths: readonly string[]) => void this.calls.push(['watch', paths]),
  };
  readonly settings = {
    value: this.settingsValue,
    cleanupUninstalledApps: (paths: readonly string[]) => void this.calls.push(['cleanup', paths]),
  };
  readonly theme = { theme: this.colours, dark: this.dark };
  readonly locale = { locale: this.tag, answered: this.answered };
  readonly shortcut = {
    status: reactive<ShortcutStatus>(NO_SHORTCUT),
    save: (sequence: string) => void this.calls.push(['shortcut', sequence]),
    capture: (capturing: boolean) => void this.calls.push(['shortcutCapture', capturing]),
  };
}

let host: FakeHost;
let sources: Sources;
let link: PageLink;
let states: ControllerState[];
let replies: Array<{ id: number; ok: boolean; value: unknown }>;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  states = [];
  replies = [];
  host.handle('popover.state', (args) => void states.push(args['state'] as ControllerState));
  host.handle('popover.reply', (args) => void replies.push(args as never));
  sources = new Sources();
  link = new PageLink(sources);
});

afterEach(() => {
  link.dispose();
  vi.useRealTimers();
});

describe('the state snapshot', () => {
  it('goes out once at start, once per burst of changes with the latest values, and not again unchanged', async () => {
    await settle();
    expect(states).toEqual([
      {
        caffeinate: { running: false, status: idleStatus() },
        watchedApps: [],
        settings: DEFAULT_SETTINGS,
        theme: { colors: null, dark: null },
        shortcut: NO_SHORTCUT,
        locale: { tag: '', answered: false },
      },
    ]);

    sources.status.value = RUNNING;
    sources.appWatcher.apps.value = ['/a.desktop'];
    sources.colours.value = COLOURS;
    sources.dark.value = true;
    sources.tag.value = 'de-DE';
    sources.answered.value = true;
    sources.shortcut.status.value = {
      sequence: 'Ctrl+Alt+K',
      state: 'unavailable',
      reason: 'taken',
    };
    await settle();
    expect(states).toHaveLength(2);
    expect(states[1]).toMatchObject({
      shortcut: { sequence: 'Ctrl+Alt+K', state: 'unavailable', reason: 'taken' },
      caffeinate: { running: true, status: RUNNING },
      watchedApps: ['/a.desktop'],
      theme: { colors: COLOURS, dark: true },
      locale: { tag: 'de-DE', answered: true },
    });

    // New records with the same contents, and a change undone within the turn.
    sources.status.value = { ...RUNNING };
    sources.settingsValue.value = { ...DEFAULT_SETTINGS };
    sources.tag.value = 'fr-FR';
    sources.tag.value = 'de-DE';
    await settle();
    expect(states).toHaveLength(2);
  });

  it('sends a state again after the resident refused it, even an equal one', async () => {
    await settle();
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    host.handle('popover.state', () => {
      throw new Rejection('too large');
    });
    sources.tag.value = 'de-DE';
    await settle();
    expect(error).toHaveBeenCalledWith(
      'Failed to hand the popover its state:',
      expect.any(HostError),
    );

    host.handle('popover.state', (args) => void states.push(args['state'] as ControllerState));
    sources.tag.value = '';
    sources.tag.value = 'de-DE';
    await settle();
    expect(states.map((state) => state.locale.tag)).toEqual(['', 'de-DE']);
    error.mockRestore();
  });
});

describe('the pages\u2019 commands', () => {
  it.each([
    ['start', { timeout: 90 }, ['start', { timeout: 90 }], RUNNING],
    ['start', {}, ['start', {}], RUNNING],
    ['stop', {}, ['stop', undefined], null],
    [
      'watch',
      { paths: ['/a.desktop', '/b.desktop'] },
      ['watch', ['/a.desktop', '/b.desktop']],
      null,
    ],
    ['cleanup', { paths: [] }, ['cleanup', []], null],
    ['shortcut', { sequence: 'Ctrl+Alt+K' }, ['shortcut', 'Ctrl+Alt+K'], null],
    ['shortcut', { sequence: '' }, ['shortcut', ''], null],
    ['shortcutCapture', { capturing: true }, ['shortcutCapture', true], null],
    ['shortcutCapture', { capturing: false }, ['shortcutCapture', false], null],
  ])('%s %j is carried out and answered', async (name, args, call, value) => {
    host.emit('popover-command', { id: 11, name, args });
    await settle();
    expect(sources.calls).toEqual([call]);
    expect(replies).toEqual([{ id: 11, ok: true, value }]);
  });

  it.each([
    ['an unknown command', 'unknown', {}, 'The command "unknown" is not known'],
    ['arguments that are no object', 'start', null, 'The command arguments are not an object'],
    [
      'a negative timeout',
      'start',
      { timeout: -1 },
      'start: timeout must be whole seconds, 0 or more',
    ],
    [
      'a fractional timeout',
      'start',
      { timeout: 1.5 },
      'start: timeout must be whole seconds, 0 or more',
    ],
    [
      'a timeout as text',
      'start',
      { timeout: '60' },
      'start: timeout must be whole seconds, 0 or more',
    ],
    ['no paths', 'watch', {}, 'watch: paths must be a list'],
    [
      'a path that is no text',
      'watch',
      { paths: ['/a.desktop', 3] },
      'watch: every path must be a text of 1 to 4096 characters',
    ],
    [
      'an empty path',
      'cleanup',
      { paths: [''] },
      'cleanup: every path must be a text of 1 to 4096 characters',
    ],
    [
      'a path too long',
      'cleanup',
      { paths: ['/x'.repeat(2049)] },
      'cleanup: every path must be a text of 1 to 4096 characters',
    ],
    [
      'too many paths',
      'watch',
      { paths: Array.from({ length: MAX_PATHS + 1 }, (_, i) => `/${i}`) },
      `watch: more than ${MAX_PATHS} paths`,
    ],
    [
      'a shortcut that is no text',
      'shortcut',
      { sequence: 5 },
      'shortcut: sequence must be a text of at most 100 characters',
    ],
    [
      'a shortcut text too long',
      'shortcut',
      { sequence: 'Ctrl+'.repeat(30) },
      'shortcut: sequence must be a text of at most 100 characters',
    ],
    [
      'a capture that is no yes or no',
      'shortcutCapture',
      { capturing: 'yes' },
      'shortcutCapture: capturing must be true or false',
    ],
    [
      'a capture without its word',
      'shortcutCapture',
      {},
      'shortcutCapture: capturing must be true or false',
    ],
  ])('%s is refused without acting', async (_case, name, args, message) => {
    host.emit('popover-command', { id: 12, name, args });
    await settle();
    expect(sources.calls).toEqual([]);
    expect(replies).toEqual([{ id: 12, ok: false, value: message }]);
  });

  it.each([
    [new HostError('AlreadyRunning', 'AlreadyRunning'), 'AlreadyRunning'],
    [
      new HostError('AssertionCreationFailed', '{…}', { code: 5 }),
      { AssertionCreationFailed: { code: 5 } },
    ],
    [new HostError('Failed', 'the bus is gone'), 'the bus is gone'],
    [new Error('no status'), 'no status'],
  ])(
    'a failed start answers in the host\u2019s own form, so the page gets the same error (%s)',
    async (error, value) => {
      sources.startAnswer = () => Promise.reject(error);
      host.emit('popover-command', { id: 13, name: 'start', args: {} });
      await settle();
      expect(replies).toEqual([{ id: 13, ok: false, value }]);
      const rebuilt = HostError.fromRejection(value);
      expect([rebuilt.code, rebuilt.detail]).toEqual(
        error instanceof HostError ? [error.code, error.detail] : ['Failed', {}],
      );
    },
  );

  it.each([
    [{ name: 'stop', args: {} }],
    [{ id: -1, name: 'stop', args: {} }],
    [{ id: 2 ** 32, name: 'stop', args: {} }],
    [{ id: 'x', name: 'stop', args: {} }],
    ['stop'],
  ])('drops a command without a usable id, unanswered: %j', async (command) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    host.emit('popover-command', command);
    await settle();
    expect(sources.calls).toEqual([]);
    expect(replies).toEqual([]);
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });
});
