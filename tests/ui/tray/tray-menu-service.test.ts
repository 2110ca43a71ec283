import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LOCALE_WAIT_MS } from '../../../ui/controller/tray/tray-menu-service';
import { Rejection } from '../fakes/fake-host';
import { deferred } from '../support/deferred';
import { callNames, settle } from '../support/host-setup';
import { DURATIONS_DE, DURATIONS_EN, IDLE_MENU } from '../../support/menu-texts';
import { TrayFixture } from './tray-fixture';

const AWAKE_IMAGE = '/opt/kelo/resources/icons/kelo/kelo-awake/icon.ico';
const ASLEEP_IMAGE = '/opt/kelo/resources/icons/kelo/kelo-asleep/icon.ico';
const APPS = ['/Applications/Safari.app', '/Applications/Mail.app', '/Applications/Notes.app'];

let tray: TrayFixture | undefined;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  // On a whole second, so the host's start times (whole seconds) match the clock.
  vi.setSystemTime(new Date('2025-03-03T09:00:00.000Z'));
  errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  tray?.dispose();
  tray = undefined;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

async function start(options: Parameters<typeof TrayFixture.start>[0] = {}): Promise<TrayFixture> {
  tray = await TrayFixture.start(options);
  return tray;
}

describe('building the menu', () => {
  it('shows nine rows and four separators, the idle state and the asleep image', async () => {
    const t = await start({ stored: { launchAtLogin: true, keepDisplayOn: false } });

    expect(t.menus.outline()).toEqual(IDLE_MENU);
    expect(t.menus.top().map((row) => row.id)).toEqual([
      'status',
      null,
      'toggle',
      'timeout',
      'whileUsingApps',
      'automatic',
      null,
      'preferences',
      null,
      'holders',
      null,
      'about',
      'quit',
    ]);
    expect(t.menus.row('status')).toMatchObject({ kind: 'icon', icon: 'NSImageNameStatusNone' });
    expect(t.menus.row('quit').accelerator).toBe('CmdOrCtrl+Q');
    expect(t.durationTexts()).toEqual(DURATIONS_EN);
    expect(t.menus.row('timeout').items?.every((row) => row.id === null && row.enabled)).toBe(true);
    expect(t.menus.row('preferences').items?.map((r) => [r.id, r.kind, r.text, r.checked])).toEqual(
      [
        ['launch-at-login', 'check', 'Launch at login', true],
        ['keep-display-on', 'check', 'Prevent display sleep', false],
        ['notify-when-run-ends', 'check', 'Notify when a run ends', true],
        ['shortcut', 'normal', 'Keyboard Shortcut...', false],
      ],
    );
    expect(t.menus.tray.menuOnLeftClick).toBe(true);
    expect(t.menus.tray.images.at(-1)).toBe(ASLEEP_IMAGE);
    expect(t.trayMenu.initialized.value).toBe(true);
  });

  it('waits for the system locale and builds the menu in its language', async () => {
    const answer = deferred<string>();
    const t = await start({
      locale: null,
      before: ({ host }) => host.handle('os.locale', () => answer.promise),
    });
    await t.advance(LOCALE_WAIT_MS - 100);
    expect(callNames(t.host)).not.toContain('menu.create');
    expect(t.menus.tray.images).toEqual([]);

    answer.resolve('de-CH');
    await settle();
    // Created in German, not relabelled afterwards.
    const created = t.host.callsTo('menu.create')[0]?.args['items'] as { text?: string }[];
    expect(created.map((row) => row.text).slice(0, 3)).toEqual([
      'Kelo läuft nicht',
      undefined,
      'Kelo starten',
    ]);
    expect(t.menus.outline()[0]).toBe('(Kelo läuft nicht)');
    expect(t.menus.row('about').text).toBe('Über kelo');
  });

  it('builds the menu in English at once when the system has no language, and follows one that comes later', async () => {
    // A C or POSIX locale: the query answers, with nothing.
    const t = await start({ locale: null });
    expect(t.menus.outline()).toEqual(IDLE_MENU);

    t.host.emit('locale-changed', 'fr-FR');
    await settle();
    expect(t.menus.row('toggle').text).toBe('Démarrer Kelo');
    expect(t.menus.row('about').text).toBe('À propos de kelo');
  });

  it('builds the menu in English when the locale query never answers', async () => {
    const t = await start({
      locale: null,
      before: ({ host }) => host.handle('os.locale', () => new Promise(() => undefined)),
    });
    await t.advance(LOCALE_WAIT_MS - 100);
    expect(t.menus.top()).toEqual([]);
    await t.advance(100);
    expect(t.menus.outline()).toEqual(IDLE_MENU);
  });

  it.each([
    ['the shell’s name', 'Kelo Preview', 'About Kelo Preview'],
    ['"kelo" when the shell cannot tell', new Rejection('no name'), 'About kelo'],
  ])('names the About row after %s', async (_, name, text) => {
    const t = await start({ before: ({ menus }) => (menus.appName = name) });
    expect(t.menus.row('about').text).toBe(text);
  });

  it('keeps going without a tray image when the image file is missing', async () => {
    const t = await start({
      before: ({ host }) =>
        host.handle('app.resolveResource', () => {
          throw new Rejection('no such resource: icons/kelo/kelo-asleep/icon.ico');
        }),
    });
    expect(t.menus.outline()).toEqual(IDLE_MENU);
    expect(t.menus.tray.images).toEqual([]);
    t.menus.click('toggle');
    await settle();
    expect(t.menus.row('toggle').text).toBe('Stop Kelo');
  });
});

describe('timed runs', () => {
  it('"1 hour" starts a run and shows the time left under the status row at once', async () => {
    const t = await start();
    t.menus.click({ parentId: 'timeout', position: 3 });
    await settle();
    expect(t.host.callsTo('start_caffeinate').map((c) => c.args)).toEqual([
      { duration: 3600, keepDisplayOn: true },
    ]);
    await t.advance(0);
    expect(t.menus.outline().slice(0, 4)).toEqual([
      '(Kelo is running)',
      '(Time left: 1h 0s)',
      '---',
      'Stop Kelo',
    ]);
    expect(t.menus.row('status').icon).toBe('NSImageNameStatusAvailable');
    expect(t.menus.tray.images.at(-1)).toBe(AWAKE_IMAGE);

    await t.advance(1000);
    expect(t.menus.row('remaining').text).toBe('Time left: 59m 59s');
  });

  it('removes the time-left row at -1 and shows the idle menu again', async () => {
    const t = await start();
    await t.caffeinate.start({ timeout: 2 });
    await t.advance(2500);
    expect(t.menus.row('remaining').text).toBe('Time left: 0s');

    await t.advance(500);
    expect(t.menus.has('remaining')).toBe(false);
    expect(t.awake.running).toBe(false);
    expect(t.menus.outline()).toEqual(IDLE_MENU);
    expect(t.menus.tray.images.at(-1)).toBe(ASLEEP_IMAGE);
  });

  it('sends the time left to the host once a second, not on every tick', async () => {
    const t = await start();
    await t.caffeinate.start({ timeout: 3600 });
    await t.advance(500);
    const from = t.host.calls.length;

    await t.advance(5000);
    const menuCalls = t.host.calls.slice(from).filter((call) => call.name.startsWith('menu.'));
    expect(menuCalls.map((call) => [call.name, call.args['text']])).toEqual(
      ['59m 59s', '59m 58s', '59m 57s', '59m 56s', '59m 55s'].map((left) => [
        'menu.setText',
        `Time left: ${left}`,
      ]),
    );
  });

  it('tries a time-left text again on the next tick when the host refused it', async () => {
    const t = await start();
    await t.caffeinate.start({ timeout: 3600 });
    await t.advance(500);
    t.host.refuseOnce(
      'menu.setText',
      (args) => String(args['text']).startsWith('Time left'),
      'menu row is gone',
    );

    await t.advance(1000);
    expect(t.menus.row('remaining').text).toBe('Time left: 59m 59s');
    expect(
      t.host.callsTo('menu.setText').filter((call) => call.args['text'] === 'Time left: 59m 59s'),
    ).toHaveLength(2);
  });

  it('sends each duration row’s timeout to start; "Custom..." opens the custom end-time page', async () => {
    const t = await start();
    for (let position = 0; position < 9; position++) {
      t.menus.click({ parentId: 'timeout', position });
      await settle();
    }
    expect(t.host.callsTo('start_caffeinate').map((c) => c.args['duration'])).toEqual([
      0, 600, 1800, 3600, 7200, 14400, 28800, 43200, 86400,
    ]);
    // Each start after the first replaced the run before it, without a stop in between.
    expect(t.host.callsTo('start_caffeinate').map((c) => c.args['replace'] ?? false)).toEqual([
      false,
      true,
      true,
      true,
      true,
      true,
      true,
      true,
      true,
    ]);
    expect(t.host.callsTo('stop_caffeinate')).toHaveLength(0);

    t.menus.click({ parentId: 'timeout', position: 9 });
    await settle();
    expect(t.popover.routes).toEqual(['/']);
  });

  it('toggles between start without a limit and stop', async () => {
    const t = await start();
    t.menus.click('toggle');
    await settle();
    expect(t.host.callsTo('start_caffeinate').map((c) => c.args)).toEqual([
      { duration: 0, keepDisplayOn: true },
    ]);
    expect(t.menus.outline().slice(0, 3)).toEqual(['(Kelo is running)', '---', 'Stop Kelo']);

    t.menus.click('toggle');
    await settle();
    expect(t.awake.running).toBe(false);
    expect(t.menus.outline()).toEqual(IDLE_MENU);
  });
});

describe('watched applications', () => {
  it('shows the monitoring row and greys the durations; the toggle clears the list and ends the run', async () => {
    const t = await start({ stored: { appsToWatch: APPS }, appsRunning: true });
    expect(t.awake.running).toBe(true);
    expect(t.menus.outline().slice(0, 5)).toEqual([
      '(Kelo is running)',
      '(Monitoring 3 Apps)',
      '---',
      'Stop monitoring apps',
      'Keep awake for...',
    ]);

    t.menus.click('toggle');
    await settle();
    expect(t.store.snapshot()['appsToWatch']).toEqual([]);
    expect(t.awake.running).toBe(false);
    expect(t.menus.outline()).toEqual(IDLE_MENU);
    // Clearing the list is all the toggle does: no start of its own.
    expect(t.host.callsTo('start_caffeinate')).toHaveLength(1);
  });

  it('keeps the monitoring row above the time-left row when the timed run ends', async () => {
    const t = await start({ appsRunning: true });
    t.menus.click({ parentId: 'timeout', position: 3 });
    await t.advance(500);
    t.settings.update({ appsToWatch: APPS.slice(0, 1) });
    await settle();
    expect(t.menus.outline().slice(0, 4)).toEqual([
      '(Kelo is running)',
      '(Monitoring 1 App)',
      '(Time left: 1h 0s)',
      '---',
    ]);

    // The host ends the run by itself.
    t.awake.running = false;
    t.host.emit('caffeinate-stopped', 1);
    await settle();
    expect(t.menus.outline().slice(0, 4)).toEqual([
      '(Kelo is not running)',
      '(Monitoring 1 App)',
      '---',
      'Stop monitoring apps',
    ]);
  });

  it('keeps one row of each kind when updates overlap', async () => {
    const t = await start({ appsRunning: true });
    await t.caffeinate.start({ timeout: 3600 });
    await t.advance(500);
    const release = t.menus.hold();
    t.settings.update({ appsToWatch: APPS.slice(0, 1) });
    await settle();
    t.settings.update({ appsToWatch: APPS.slice(0, 2) });
    t.host.emit('locale-changed', 'de-DE');
    await vi.advanceTimersByTimeAsync(1000);
    release();
    await t.advance(0);

    const ids = t.menus.top().map((row) => row.id);
    expect(ids.filter((id) => id === 'watcher')).toHaveLength(1);
    expect(ids.filter((id) => id === 'remaining')).toHaveLength(1);
    expect(t.menus.row('watcher').text).toBe('Überwache 2 Apps');
  });
});

describe('the duration submenu while apps are watched', () => {
  const durations = (t: TrayFixture) =>
    (t.menus.row('timeout').items ?? []).map((row) => (row.enabled ? row.text : `(${row.text})`));

  it('opens with a first row saying why its greyed rows cannot be chosen, in each language', async () => {
    const t = await start({ stored: { appsToWatch: APPS.slice(0, 1) } });
    expect(durations(t).slice(0, 3)).toEqual([
      '(Stop monitoring apps to choose a duration)',
      '(Indefinitely)',
      '(10 minutes)',
    ]);
    expect(durations(t).filter((text) => !text.startsWith('('))).toEqual([]);

    t.host.emit('locale-changed', 'de-DE');
    await settle();
    expect(durations(t)[0]).toBe('(App-Überwachung stoppen, um eine Dauer zu wählen)');
    t.host.emit('locale-changed', 'fr-FR');
    await settle();
    expect(durations(t)[0]).toBe('(Arrêtez la surveillance des applis pour choisir une durée)');
  });

  it('starts nothing from a duration row while watching, and the rows work again after', async () => {
    const t = await start({ stored: { appsToWatch: APPS.slice(0, 1) } });
    // A click that raced the greying in: with the hint on top, position 3 is "30 minutes".
    const thirtyMinutes = t.menus.row('timeout').items?.[3];
    t.host.emit('menu-action', {
      rid: thirtyMinutes?.rid,
      id: null,
      parentId: 'timeout',
      position: 3,
    });
    await settle();
    expect(t.host.callsTo('start_caffeinate')).toEqual([]);

    t.settings.update({ appsToWatch: [] });
    await settle();
    expect(durations(t)).toEqual(DURATIONS_EN);
    t.menus.click({ parentId: 'timeout', position: 3 });
    await settle();
    expect(t.host.callsTo('start_caffeinate').map((call) => call.args['duration'])).toEqual([3600]);
  });
});

describe('commands keeping the computer awake', () => {
  const submenuTexts = (t: TrayFixture) =>
    (t.menus.row('commands').items ?? []).map((row) => `${row.text}${row.enabled ? '' : ' (off)'}`);

  it('shows a row with the commands in its submenu while any runs, beside a run of its own', async () => {
    const t = await start();
    t.commandHolds.names.value = ['make', 'sleep'];
    await settle();
    expect(t.menus.outline().slice(0, 3)).toEqual([
      '(Kelo is not running)',
      'Kept awake by 2 commands',
      '---',
    ]);
    expect(submenuTexts(t)).toEqual(['make (off)', 'sleep (off)']);

    // The person's run comes and goes on its own; the commands' row stays.
    t.menus.click({ parentId: 'timeout', position: 3 });
    await t.advance(500);
    expect(t.menus.outline().slice(0, 4)).toEqual([
      '(Kelo is running)',
      '(Time left: 1h 0s)',
      'Kept awake by 2 commands',
      '---',
    ]);
    t.menus.click('toggle');
    await settle();
    expect(t.menus.has('commands')).toBe(true);

    t.commandHolds.names.value = ['sleep'];
    await settle();
    expect(t.menus.row('commands').text).toBe('Kept awake by 1 command');
    expect(submenuTexts(t)).toEqual(['sleep (off)']);

    t.commandHolds.names.value = [];
    await settle();
    expect(t.menus.outline()).toEqual(IDLE_MENU);
  });

  it('names the row in the menu’s language', async () => {
    const t = await start({ locale: 'de-DE' });
    t.commandHolds.names.value = ['make'];
    await settle();
    expect(t.menus.row('commands').text).toBe('Wach gehalten von 1 Befehl');
    t.commandHolds.names.value = ['make', 'rsync', 'cp'];
    await settle();
    expect(t.menus.row('commands').text).toBe('Wach gehalten von 3 Befehlen');
    expect(submenuTexts(t)).toEqual(['make (off)', 'rsync (off)', 'cp (off)']);
  });
});

describe('what keeps this computer awake', () => {
  const holderRows = (t: TrayFixture) =>
    (t.menus.row('holders').items ?? []).map((row) => `${row.text}${row.enabled ? '' : ' (off)'}`);
  const firefox = { who: 'Firefox', why: 'Playing video', what: ['idle'], mode: 'block' };

  it('shows the holders as greyed rows in its submenu, made anew for every list', async () => {
    const t = await start({ stored: { keepDisplayOn: false } });
    const submenu = t.menus.row('holders').rid;
    expect(holderRows(t)).toEqual(['Checking... (off)']);

    t.holders.report.value = { own: [], others: [], more: 0 };
    await settle();
    expect(holderRows(t)).toEqual(['Nothing is keeping this computer awake (off)']);

    t.holders.report.value = {
      own: [{ kind: 'run', name: '', display: false }],
      others: [firefox, { ...firefox, who: 'Totem & Co', why: 'Film' }],
      more: 3,
    };
    await settle();
    expect(holderRows(t)).toEqual([
      'Kelo: Keeping awake as you asked — blocks sleep (off)',
      'Firefox: Playing video — blocks screen blanking (off)',
      'Totem & Co: Film — blocks screen blanking (off)',
      'and 3 more (off)',
    ]);

    t.holders.report.value = { own: [], others: [firefox], more: 0 };
    await settle();
    expect(holderRows(t)).toEqual(['Firefox: Playing video — blocks screen blanking (off)']);
    // The submenu row stays; only its rows change.
    expect(t.menus.row('holders').rid).toBe(submenu);
    expect(t.menus.outline()).toEqual(IDLE_MENU);
  });

  it('says the person’s run keeps the display on while the setting does, in the menu’s language', async () => {
    const t = await start({ locale: 'de-DE', stored: { keepDisplayOn: true } });
    t.holders.report.value = {
      own: [{ kind: 'run', name: '', display: false }],
      others: [],
      more: 0,
    };
    await settle();
    expect(t.menus.row('holders').text).toBe('Was diesen Computer wach hält');
    expect(holderRows(t)).toEqual([
      'Kelo: Hält den Computer wach, wie von dir gewünscht – verhindert den Ruhezustand und das Ausschalten des Bildschirms (off)',
      'Sonst hält nichts diesen Computer wach (off)',
    ]);
    t.host.emit('locale-changed', 'en-US');
    await settle();
    expect(t.menus.row('holders').text).toBe('What keeps this computer awake');
    expect(holderRows(t)[1]).toBe('Nothing else is keeping this computer awake (off)');
  });
});

describe('preferences', () => {
  it.each([
    ['during a 30-minute run with 20 minutes left restarts it with the time left', true],
    ['with nothing running only changes the setting', false],
  ])('unticking "Prevent display sleep" %s', async (_, running) => {
    const t = await start();
    if (running) {
      // A 30-minute run that began 10 minutes ago.
      t.awake.runSince(1800, 600);
      t.host.emit('caffeinate-running', 1);
    }
    await t.advance(500);
    const sent = t.host.calls.length;

    t.menus.click('keep-display-on');
    await settle();
    const awakeCalls = t.host.calls.slice(sent).filter((c) => c.name.endsWith('_caffeinate'));
    expect(awakeCalls).toEqual(
      running
        ? [
            {
              name: 'start_caffeinate',
              args: { duration: 1200, keepDisplayOn: false, replace: true },
            },
          ]
        : [],
    );
    expect(t.menus.row('keep-display-on').checked).toBe(false);
    expect(t.settings.value.value.keepDisplayOn).toBe(false);
  });

  it('"Launch at login" registers the login item and the mark follows', async () => {
    const t = await start();
    t.menus.click('launch-at-login');
    await settle();
    expect(t.login.registered).toBe(true);
    expect(t.menus.row('launch-at-login').checked).toBe(true);

    t.menus.click('launch-at-login');
    await settle();
    expect(t.login.registered).toBe(false);
    expect(t.menus.row('launch-at-login').checked).toBe(false);
  });
});

describe('notice and battery preferences', () => {
  const preferences = (t: TrayFixture) =>
    t.menus.row('preferences').items?.map((row) => [row.id, row.checked]);

  it('follow the launch and display rows; the battery row only while there is a battery', async () => {
    const t = await start({ stored: { notifyWhenRunEnds: false, stopOnLowBattery: false } });
    expect(preferences(t)).toEqual([
      ['launch-at-login', false],
      ['keep-display-on', true],
      ['notify-when-run-ends', false],
      ['shortcut', false],
    ]);

    // Under the check rows, the shortcut row staying last.
    t.battery.set({ available: true, onBattery: true, percentage: 60 });
    await settle();
    expect(preferences(t)).toEqual([
      ['launch-at-login', false],
      ['keep-display-on', true],
      ['notify-when-run-ends', false],
      ['stop-on-low-battery', false],
      ['shortcut', false],
    ]);
    expect(t.menus.row('stop-on-low-battery').text).toBe('Stop below 20% battery');

    t.battery.set({ available: false });
    await settle();
    expect(preferences(t)?.map(([id]) => id)).not.toContain('stop-on-low-battery');
  });

  it('a battery known before the menu is built is in it from the start', async () => {
    const t = await start({ battery: { available: true, onBattery: false, percentage: 100 } });
    expect(preferences(t)?.slice(-2)).toEqual([
      ['stop-on-low-battery', true],
      ['shortcut', false],
    ]);
    expect(t.host.callsTo('menu.insert')).toEqual([]);
  });

  it.each([
    ['notify-when-run-ends', 'notifyWhenRunEnds'],
    ['stop-on-low-battery', 'stopOnLowBattery'],
  ] as const)('clicking %s toggles %s and its mark, and stores it', async (row, key) => {
    const t = await start({ battery: { available: true, onBattery: false, percentage: 100 } });
    t.menus.click(row);
    await settle();
    expect(t.settings.value.value[key]).toBe(false);
    expect(t.menus.row(row).checked).toBe(false);
    await t.advance(200);
    expect(t.store.snapshot()[key]).toBe(false);

    t.menus.click(row);
    await settle();
    expect(t.settings.value.value[key]).toBe(true);
    expect(t.menus.row(row).checked).toBe(true);
  });
});

describe('popover rows', () => {
  it.each([
    ['whileUsingApps', '/app-list'],
    ['about', '/about'],
    ['shortcut', '/shortcut'],
  ])('%s opens %s', async (id, route) => {
    const t = await start();
    t.menus.click(id);
    await settle();
    expect(t.popover.routes).toEqual([route]);
  });

  it('shows the About page when another start of Kelo hands over to this one', async () => {
    const t = await start();
    t.host.emit('activate', null);
    await settle();
    expect(t.popover.routes).toEqual(['/about']);
  });
});

describe('the shortcut row', () => {
  it.each([
    [{ sequence: '', state: 'none', reason: '' }, 'Keyboard Shortcut...', 'Kelo is not running'],
    [
      { sequence: 'Ctrl+Alt+K', state: 'pending', reason: '' },
      'Keyboard Shortcut: Ctrl+Alt+K...',
      'Kelo is not running',
    ],
    [
      { sequence: 'Ctrl+Alt+K', state: 'registered', reason: '' },
      'Keyboard Shortcut: Ctrl+Alt+K...',
      'Kelo is not running',
    ],
    [
      { sequence: 'Meta+F5', state: 'unavailable', reason: 'taken' },
      'Keyboard Shortcut: Super+F5 (not working)...',
      'Kelo is not running\nAnother program already uses Super+F5. Choose other keys.',
    ],
    [
      { sequence: 'Ctrl+Space', state: 'unavailable', reason: 'unsupported' },
      'Keyboard Shortcut: Ctrl+Space (not working)...',
      'Kelo is not running\nThis desktop lets no program use a global shortcut; Ctrl+Space stays saved.',
    ],
    // The desktop bound other keys than those saved, or names them in its own words.
    [
      { sequence: 'Ctrl+Alt+K', state: 'registered', reason: '', trigger: 'Meta+K' },
      'Keyboard Shortcut: Meta+K...',
      'Kelo is not running',
    ],
    [
      { sequence: 'Meta+F5', state: 'registered', reason: '', trigger: 'Logo+F5' },
      'Keyboard Shortcut: Logo+F5...',
      'Kelo is not running',
    ],
    [
      { sequence: 'Ctrl+Alt+K', state: 'unavailable', reason: 'removed' },
      'Keyboard Shortcut: Ctrl+Alt+K (not working)...',
      'Kelo is not running\nThe shortcut\u2019s keys were removed in the desktop\u2019s settings. Assign keys there to use it again.',
    ],
  ] as const)('%j: the row reads %s, the tooltip %s', async (status, row, tooltip) => {
    const t = await start();
    t.shortcut.status.value = status;
    await settle();
    expect(t.menus.row('shortcut').text).toBe(row);
    expect(t.menus.tray.tooltips.at(-1)).toBe(tooltip);
  });
});

describe('language', () => {
  it('relabels every row, the dynamic ones included, when the system switches to German', async () => {
    const t = await start({
      stored: { appsToWatch: APPS.slice(0, 1) },
      appsRunning: true,
      battery: { available: true, onBattery: false, percentage: 90 },
    });
    // The monitoring row disables the durations; a timed run can still come from the custom page.
    await t.caffeinate.start({ timeout: 3600 });
    await t.advance(500);
    expect(t.menus.has('remaining') && t.menus.has('watcher')).toBe(true);
    t.shortcut.status.value = { sequence: 'Ctrl+Alt+K', state: 'registered', reason: '' };

    t.host.emit('locale-changed', 'de-DE');
    await settle();
    expect(t.menus.outline()).toEqual([
      '(Kelo läuft)',
      '(Übrig: 1h 0s)',
      '(Überwache 1 App)',
      '---',
      'App-Überwachung stoppen',
      'Wach halten für...',
      'Während Apps laufen...',
      'Automatisch',
      '---',
      'Einstellungen',
      '---',
      'Was diesen Computer wach hält',
      '---',
      'Über kelo',
      'Beenden',
    ]);
    // The monitoring row greys the durations under a first row that says why.
    expect(t.durationTexts()).toEqual([
      'App-Überwachung stoppen, um eine Dauer zu wählen',
      ...DURATIONS_DE,
    ]);
    expect(t.menus.row('preferences').items?.map((row) => row.text)).toEqual([
      'Beim Anmelden starten',
      'Bildschirm am Einschlafen hindern',
      'Benachrichtigen, wenn ein Lauf endet',
      'Unter 20 % Akku stoppen',
      'Tastenkürzel: Strg+Alt+K...',
    ]);

    // Later changes stay in German.
    await t.advance(1000);
    expect(t.menus.row('remaining').text).toBe('Übrig: 59m 59s');
  });

  it('leaves the texts alone when only the region changes', async () => {
    const t = await start({ locale: 'de-DE' });
    const sent = t.host.calls.length;
    t.host.emit('locale-changed', 'de-AT');
    await settle();
    expect(callNames(t.host).slice(sent)).not.toContain('menu.setText');
  });
});

describe('Quit', () => {
  it('stops a timed run before it asks the shell to exit', async () => {
    const t = await start();
    t.menus.click({ parentId: 'timeout', position: 1 });
    await settle();
    t.menus.click('quit');
    await settle();
    const names = callNames(t.host).filter(
      (name) => name === 'stop_caffeinate' || name === 'app.exit',
    );
    expect(names).toEqual(['stop_caffeinate', 'app.exit']);
    expect(t.menus.exits).toEqual([0]);
    expect(t.awake.running).toBe(false);
  });

  it('exits at once with code 0 when nothing runs', async () => {
    const t = await start();
    t.menus.click('quit');
    await settle();
    expect(t.host.callsTo('stop_caffeinate')).toEqual([]);
    expect(t.menus.exits).toEqual([0]);
  });

  it('still exits when the run cannot be stopped', async () => {
    const t = await start();
    await t.caffeinate.start();
    t.host.handle('stop_caffeinate', () => {
      throw new Rejection({ AssertionReleaseFailed: { id: 1, code: -536870212 } });
    });
    t.menus.click('quit');
    await settle();
    expect(t.menus.exits).toEqual([0]);
    expect(errors).toHaveBeenCalled();
  });
});

describe('dispose', () => {
  it('stops waiting for the locale and sends nothing afterwards', async () => {
    const t = await start({
      locale: null,
      before: ({ host }) => host.handle('os.locale', () => new Promise(() => undefined)),
    });
    t.dispose();
    tray = undefined;
    const sent = t.host.calls.length;
    await t.advance(LOCALE_WAIT_MS * 2);
    expect(t.host.calls).toHaveLength(sent);
  });
});
