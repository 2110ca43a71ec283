import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PageLink } from '../../../ui/controller/popover/page-link';
import { reactive } from '../../../ui/controller/reactive';
import { ShortcutService } from '../../../ui/controller/shortcut/shortcut-service';
import type { ControllerState } from '../../../ui/shared/controller-state';
import { ControllerFixture } from '../support/controller-fixture';
import { settle } from '../support/host-setup';

const SAVED = { sequence: 'Ctrl+Alt+K', state: 'registered', reason: '' } as const;

/**
 * The host's shortcut as the resident keeps it: the record of the keys asked for, and what the
 * desktop holds now, which a suspension lets go without a word.
 */
class FakeShortcutHost {
  record = { sequence: '', state: 'none', reason: '', means: 'x11', revision: 0 };
  suspended = false;
  /** The keys the desktop holds for Kelo now; null for none. */
  held: string | null = null;
  /** Keys another program took meanwhile. */
  takenElsewhere = '';

  constructor(private readonly kelo: ControllerFixture) {
    kelo.host.handle('shortcut.set', (args) => {
      this.suspended = false;
      return this.take(String(args['sequence']));
    });
    kelo.host.handle('shortcut.suspend', (args) => {
      const suspend = args['suspended'] === true;
      if (suspend === this.suspended) return this.answer();
      this.suspended = suspend;
      if (suspend) {
        this.held = null;
        return this.answer();
      }
      return this.take(this.record.sequence);
    });
  }

  private take(sequence: string): object {
    const taken = sequence !== '' && sequence === this.takenElsewhere;
    this.held = sequence === '' || taken ? null : sequence;
    this.record = {
      ...this.record,
      sequence,
      state: sequence === '' ? 'none' : taken ? 'unavailable' : 'registered',
      reason: taken ? 'taken' : '',
      revision: this.record.revision + 1,
    };
    return this.answer();
  }

  private answer(): object {
    return { ...this.record, suspended: this.suspended };
  }

  suspensions(): unknown[] {
    return this.kelo.host.callsTo('shortcut.suspend').map((call) => call.args['suspended']);
  }
}

let kelo: ControllerFixture | undefined;
let shortcut: ShortcutService | undefined;
let link: PageLink | undefined;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  link?.dispose();
  shortcut?.dispose();
  kelo?.dispose();
  link = shortcut = kelo = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The controller with Ctrl+Alt+K saved and registered, and the link to the popover's pages. */
async function start() {
  let desktop: FakeShortcutHost | undefined;
  const snapshots: ControllerState[] = [];
  kelo = await ControllerFixture.start({
    stored: { toggleShortcut: 'Ctrl+Alt+K' },
    before: (fixture) => {
      desktop = new FakeShortcutHost(fixture);
      fixture.host.handle('popover.state', (args) => {
        snapshots.push(args['state'] as ControllerState);
      });
      fixture.host.handle('popover.reply', () => null);
    },
  });
  shortcut = new ShortcutService({
    settings: kelo.settings,
    caffeinate: kelo.caffeinate,
    appWatcher: kelo.appWatcher,
  });
  link = new PageLink({
    caffeinate: kelo.caffeinate,
    appWatcher: kelo.appWatcher,
    settings: kelo.settings,
    theme: { theme: reactive(null), dark: reactive(undefined) },
    locale: { locale: reactive('en'), answered: reactive(true) },
    shortcut,
  });
  await settle();
  const host = kelo.host;
  let id = 0;
  const page = (name: string, args: object) => {
    host.emit('popover-command', { id: ++id, name, args });
    return settle();
  };
  return { kelo, shortcut, desktop: desktop!, snapshots, page };
}

describe('while the shortcut page takes keys', () => {
  it('the saved keys are let go, and the setting and what the page, menu and tooltip show stay', async () => {
    const { kelo, shortcut, desktop, snapshots, page } = await start();
    expect(desktop.held).toBe('Ctrl+Alt+K');
    const sent = snapshots.length;

    await page('shortcutCapture', { capturing: true });
    expect(desktop.held).toBeNull();
    expect(shortcut.capturing.value).toBe(true);
    expect(shortcut.status.value).toEqual(SAVED);
    expect(kelo.settings.value.value.toggleShortcut).toBe('Ctrl+Alt+K');
    expect(snapshots.slice(sent).every((state) => state.shortcut.state === 'registered')).toBe(
      true,
    );

    // The page shown again (the row chosen once more) changes nothing.
    await page('shortcutCapture', { capturing: true });
    expect(desktop.suspensions()).toEqual([true]);
  });

  it.each([
    ['Save', 'shortcut', { sequence: 'Meta+F5' }, 'Meta+F5', 'Meta+F5'],
    ['Save with the same keys', 'shortcut', { sequence: 'Ctrl+Alt+K' }, 'Ctrl+Alt+K', 'Ctrl+Alt+K'],
    ['Clear', 'shortcut', { sequence: '' }, null, ''],
    ['Cancel, Escape or a click elsewhere', 'hidden', { ended: false }, 'Ctrl+Alt+K', 'Ctrl+Alt+K'],
    ['the popover ending or crashing', 'hidden', { ended: true }, 'Ctrl+Alt+K', 'Ctrl+Alt+K'],
    ['another page shown', 'shortcutCapture', { capturing: false }, 'Ctrl+Alt+K', 'Ctrl+Alt+K'],
  ] as const)(
    'leaving by %s registers the keys the setting names again',
    async (_way, what, args, held, setting) => {
      const { kelo, shortcut, desktop, page } = await start();
      await page('shortcutCapture', { capturing: true });
      expect(desktop.held).toBeNull();

      if (what === 'hidden') {
        kelo.host.emit('popover-hidden', args);
        await settle();
      } else {
        await page(what, args);
      }
      expect(desktop.held).toBe(held);
      expect(desktop.suspended).toBe(false);
      expect(shortcut.capturing.value).toBe(false);
      expect(kelo.settings.value.value.toggleShortcut).toBe(setting);
      expect(shortcut.status.value).toEqual({
        sequence: setting,
        state: setting === '' ? 'none' : 'registered',
        reason: '',
      });

      // Whatever comes after (the popover hidden after Save, say) asks for nothing more.
      const asked = kelo.host.calls.length;
      kelo.host.emit('popover-hidden', { ended: false });
      await settle();
      expect(kelo.host.calls.slice(asked).map((call) => call.name)).not.toContain(
        'shortcut.suspend',
      );
      expect(desktop.held).toBe(held);
    },
  );

  it('a popover hidden or ended without the page taking keys asks for nothing', async () => {
    const { kelo, desktop } = await start();
    kelo.host.emit('popover-hidden', { ended: false });
    kelo.host.emit('popover-hidden', { ended: true });
    await settle();
    expect(desktop.suspensions()).toEqual([]);
    expect(desktop.held).toBe('Ctrl+Alt+K');
  });

  it('keys another program took meanwhile are told as not working once taken back', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { kelo, shortcut, desktop, page } = await start();
    await page('shortcutCapture', { capturing: true });
    desktop.takenElsewhere = 'Ctrl+Alt+K';
    kelo.host.emit('popover-hidden', { ended: false });
    await settle();
    expect(shortcut.status.value).toEqual({
      sequence: 'Ctrl+Alt+K',
      state: 'unavailable',
      reason: 'taken',
    });
    expect(kelo.settings.value.value.toggleShortcut).toBe('Ctrl+Alt+K');
  });
});

describe('a host that refuses', () => {
  it('to let the keys go leaves them registered, and the next showing tries again', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { kelo, shortcut, desktop, page } = await start();
    kelo.host.refuseOnce('shortcut.suspend', () => true, 'the grab is busy');
    await page('shortcutCapture', { capturing: true });
    expect(desktop.held).toBe('Ctrl+Alt+K');
    expect(shortcut.capturing.value).toBe(false);
    expect(error).toHaveBeenCalledWith(expect.stringContaining('Failed to let the shortcut go'));

    await page('shortcutCapture', { capturing: true });
    expect(desktop.held).toBeNull();
  });

  it('to take the keys again registers them anew instead of leaving them let go', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { kelo, shortcut, desktop, page } = await start();
    await page('shortcutCapture', { capturing: true });
    kelo.host.refuseOnce('shortcut.suspend', () => true, 'the session bus is gone');
    kelo.host.emit('popover-hidden', { ended: true });
    await settle();
    expect(error).toHaveBeenCalledWith(
      expect.stringContaining('Failed to take the shortcut again'),
    );
    expect(desktop.held).toBe('Ctrl+Alt+K');
    expect(desktop.suspended).toBe(false);
    expect(shortcut.status.value).toEqual(SAVED);
  });
});
