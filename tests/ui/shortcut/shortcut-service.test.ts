import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ShortcutService } from '../../../ui/controller/shortcut/shortcut-service';
import { Rejection } from '../fakes/fake-host';
import { ControllerFixture, type ControllerOptions } from '../support/controller-fixture';
import { settle } from '../support/host-setup';

const SAFARI = '/Applications/Safari.app';

let kelo: ControllerFixture | undefined;
let shortcut: ShortcutService | undefined;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  shortcut?.dispose();
  kelo?.dispose();
  shortcut = kelo = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The controller with its shortcut; the host registers whatever it is given unless told. */
async function start(
  options: ControllerOptions = {},
  register: (sequence: string) => object = (sequence) => ({
    sequence,
    state: sequence === '' ? 'none' : 'registered',
    reason: '',
  }),
): Promise<{ kelo: ControllerFixture; shortcut: ShortcutService }> {
  let revision = 0;
  kelo = await ControllerFixture.start({
    ...options,
    before: (fixture) => {
      fixture.host.handle('shortcut.set', (args) => ({
        means: 'x11',
        revision: ++revision,
        ...register(String(args['sequence'])),
      }));
      options.before?.(fixture);
    },
  });
  shortcut = new ShortcutService({
    settings: kelo.settings,
    caffeinate: kelo.caffeinate,
    appWatcher: kelo.appWatcher,
  });
  await settle();
  return { kelo, shortcut };
}

const registered = (kelo: ControllerFixture) =>
  kelo.host.callsTo('shortcut.set').map((call) => call.args['sequence']);

describe('registering', () => {
  it('registers the stored keys once the settings are read, and follows later reports', async () => {
    const { kelo, shortcut } = await start({ stored: { toggleShortcut: 'Ctrl+Alt+K' } });
    expect(registered(kelo)).toEqual(['Ctrl+Alt+K']);
    expect(shortcut.status.value).toEqual({
      sequence: 'Ctrl+Alt+K',
      state: 'registered',
      reason: '',
    });

    // The host lost the grab later (its X server went away).
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    kelo.host.emit('shortcut-status', {
      sequence: 'Ctrl+Alt+K',
      state: 'unavailable',
      reason: 'unsupported',
      revision: 5,
    });
    await settle();
    expect(shortcut.status.value).toMatchObject({ state: 'unavailable', reason: 'unsupported' });

    // A report of another shape, or one older than the last, changes nothing.
    kelo.host.emit('shortcut-status', { sequence: 'Ctrl+Alt+K', state: 'lost', revision: 6 });
    kelo.host.emit('shortcut-status', {
      sequence: 'Ctrl+Alt+K',
      state: 'unavailable',
      reason: 'taken',
    });
    kelo.host.emit('shortcut-status', {
      sequence: 'Ctrl+Alt+K',
      state: 'registered',
      reason: '',
      revision: 4,
    });
    await settle();
    expect(shortcut.status.value).toMatchObject({ state: 'unavailable', reason: 'unsupported' });
  });

  it('follows the keys the desktop reports bound, keeping the saved setting', async () => {
    const { kelo, shortcut } = await start(
      { stored: { toggleShortcut: 'Ctrl+Alt+K' } },
      (sequence) => ({
        sequence,
        state: 'registered',
        reason: '',
        trigger: 'Meta+K',
      }),
    );
    expect(shortcut.status.value).toEqual({
      sequence: 'Ctrl+Alt+K',
      state: 'registered',
      reason: '',
      trigger: 'Meta+K',
    });

    // The person changes the keys in the desktop's settings, then removes them.
    kelo.host.emit('shortcut-status', {
      sequence: 'Ctrl+Alt+K',
      state: 'registered',
      reason: '',
      trigger: 'Ctrl+Shift+Y',
      revision: 20,
    });
    await settle();
    expect(shortcut.status.value.trigger).toBe('Ctrl+Shift+Y');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    kelo.host.emit('shortcut-status', {
      sequence: 'Ctrl+Alt+K',
      state: 'unavailable',
      reason: 'removed',
      trigger: '',
      revision: 21,
    });
    await settle();
    expect(shortcut.status.value).toEqual({
      sequence: 'Ctrl+Alt+K',
      state: 'unavailable',
      reason: 'removed',
    });
    // A trigger of another shape makes the whole report one to ignore.
    kelo.host.emit('shortcut-status', {
      sequence: 'Ctrl+Alt+K',
      state: 'registered',
      reason: '',
      trigger: 7,
      revision: 22,
    });
    await settle();
    expect(shortcut.status.value.reason).toBe('removed');
    expect(kelo.settings.value.peek().toggleShortcut).toBe('Ctrl+Alt+K');
  });

  it('an answer that comes after the outcome it preceded does not hide it', async () => {
    // A service on the bus answers before the host's answer to the call reaches the controller:
    // the answer (revision 11, pending) is older than the outcome (revision 12).
    const { kelo, shortcut } = await start({}, (sequence) => {
      if (sequence !== 'Meta+F5') return { sequence, state: 'none', reason: '' };
      queueMicrotask(() =>
        kelo?.host.emit('shortcut-status', {
          sequence,
          state: 'unavailable',
          reason: 'taken',
          means: 'kglobalaccel',
          revision: 12,
        }),
      );
      return { sequence, state: 'pending', reason: '', revision: 11 };
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    shortcut.save('Meta+F5');
    await settle();
    expect(shortcut.status.value).toEqual({
      sequence: 'Meta+F5',
      state: 'unavailable',
      reason: 'taken',
    });
  });

  it('a file without the setting registers no shortcut', async () => {
    const { kelo, shortcut } = await start();
    expect(registered(kelo)).toEqual(['']);
    expect(shortcut.status.value).toEqual({ sequence: '', state: 'none', reason: '' });
  });

  it('keys another program holds stay saved; saving them again tries again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let holder = true;
    const { kelo, shortcut } = await start(
      { stored: { toggleShortcut: 'Ctrl+Alt+K' } },
      (sequence) =>
        holder
          ? { sequence, state: 'unavailable', reason: 'taken', means: 'x11' }
          : { sequence, state: 'registered', reason: '', means: 'x11' },
    );
    expect(shortcut.status.value).toMatchObject({ state: 'unavailable', reason: 'taken' });
    expect(kelo.store.snapshot()).toMatchObject({ toggleShortcut: 'Ctrl+Alt+K' });

    holder = false;
    shortcut.save('Ctrl+Alt+K');
    await settle();
    expect(registered(kelo)).toEqual(['Ctrl+Alt+K', 'Ctrl+Alt+K']);
    expect(shortcut.status.value).toMatchObject({ state: 'registered' });
  });

  it('new keys are stored and registered; clearing registers none', async () => {
    const { kelo, shortcut } = await start({ stored: { toggleShortcut: 'Ctrl+Alt+K' } });
    shortcut.save('Meta+F5');
    await settle();
    expect(kelo.store.snapshot()).toMatchObject({ toggleShortcut: 'Meta+F5' });
    shortcut.save('');
    await settle();
    expect(registered(kelo)).toEqual(['Ctrl+Alt+K', 'Meta+F5', '']);
    expect(kelo.store.snapshot()).toMatchObject({ toggleShortcut: '' });
    expect(shortcut.status.value.state).toBe('none');
  });

  it('a host that refuses the call leaves the keys unavailable, and says so in the log', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { shortcut } = await start({ stored: { toggleShortcut: 'Ctrl+Alt+K' } }, () => {
      throw new Rejection('command shortcut.set not found');
    });
    expect(shortcut.status.value).toEqual({
      sequence: 'Ctrl+Alt+K',
      state: 'unavailable',
      reason: 'refused',
    });
    expect(error).toHaveBeenCalledWith(expect.stringContaining('Failed to register the shortcut'));
  });
});

describe('pressing the shortcut', () => {
  it('starts a run without limit, and stops it on the next press', async () => {
    const { kelo } = await start({ stored: { toggleShortcut: 'Ctrl+Alt+K' } });
    kelo.host.emit('shortcut-pressed', null);
    await settle();
    expect(kelo.caffeinate.running.value).toBe(true);
    // 0: no limit.
    expect(kelo.awakeCommands()[0]?.args['duration']).toBe(0);
    kelo.host.emit('shortcut-pressed', null);
    await settle();
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.awakeCommands().map((command) => command.name)).toEqual([
      'start_caffeinate',
      'stop_caffeinate',
    ]);
  });

  it('stops a timed run as the Start/Stop row does', async () => {
    const { kelo } = await start();
    await kelo.caffeinate.start({ timeout: 3600 });
    kelo.host.emit('shortcut-pressed', null);
    await settle();
    expect(kelo.caffeinate.running.value).toBe(false);
  });

  it('while apps are watched, stops watching them, which ends their run', async () => {
    const { kelo } = await start({
      stored: { appsToWatch: [SAFARI] },
      before: (fixture) => fixture.runningApps.add(SAFARI),
    });
    expect(kelo.caffeinate.running.value).toBe(true);
    kelo.host.emit('shortcut-pressed', null);
    await settle();
    expect(kelo.settings.value.value.appsToWatch).toEqual([]);
    expect(kelo.caffeinate.running.value).toBe(false);
  });
});
