import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MEDIA_GRACE_MS } from '../../../ui/controller/automatic/automatic-service';
import { HOLD_CHANGE_INTERVAL_MS } from '../../../ui/controller/automatic/automatic-rule';
import { settle } from '../support/host-setup';
import { TrayFixture, type TrayOptions } from '../tray/tray-fixture';

const AWAKE_IMAGE = '/opt/kelo/resources/icons/kelo/kelo-awake/icon.ico';
const ASLEEP_IMAGE = '/opt/kelo/resources/icons/kelo/kelo-asleep/icon.ico';
const HELD_MEDIA = 'Kept awake automatically: media playing';
const ON_MAINS = { available: true, onBattery: false, percentage: 80 };
const ON_BATTERY_NOTICE =
  'Kelo no longer keeps the computer awake automatically|' +
  'The computer is running on battery. Automatic keep-awake resumes on mains power.';

let tray: TrayFixture | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  tray?.dispose();
  tray = undefined;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

async function start(options: TrayOptions = {}): Promise<TrayFixture> {
  tray = await TrayFixture.start(options);
  return tray;
}

function automaticRows(t: TrayFixture): string[] {
  return (t.menus.row('automatic').items ?? []).map(
    (row) =>
      `${row.enabled ? '' : '(disabled) '}${row.kind === 'check' && row.checked ? '[x] ' : ''}${row.text}`,
  );
}

function notices(t: TrayFixture): string[] {
  return t.notices.shown.map((notice) => `${notice.title}|${notice.body}`);
}

describe('the "Automatically" submenu', () => {
  it('has three check rows, all off, right after "While using apps"; each row flips its setting', async () => {
    const t = await start();
    const ids = t.menus.top().map((row) => row.id);
    expect(ids.indexOf('automatic')).toBe(ids.indexOf('whileUsingApps') + 1);
    expect(automaticRows(t)).toEqual([
      'While media plays',
      'While a window is full screen',
      'Only on mains power',
    ]);
    for (const id of ['while-media-plays', 'while-full-screen', 'only-on-mains-power'])
      t.menus.click(id);
    await settle();
    expect(automaticRows(t)).toEqual([
      '[x] While media plays',
      '[x] While a window is full screen',
      '[x] Only on mains power',
    ]);
    expect(t.store.snapshot()).toMatchObject({
      whileMediaPlays: true,
      whileFullScreen: true,
      onlyOnMainsPower: true,
    });
  });

  it('leaves out the full-screen row where the host cannot know a full-screen window', async () => {
    const t = await start({ fullScreenKnown: false, stored: { whileFullScreen: true } });
    expect(automaticRows(t)).toEqual(['While media plays', 'Only on mains power']);
  });

  it('names the playing players, shortened and cleaned, while the media rule is on', async () => {
    const t = await start({ stored: { whileMediaPlays: true } });
    t.automaticHost.media(true, ['vlc', 'mpv\u0007\nbad', 'x'.repeat(500)], 4);
    await settle();
    const rows = automaticRows(t);
    expect(rows.at(-1)).toBe(`(disabled) Playing: vlc, mpv bad, ${'x'.repeat(39)}… and 4 more`);
    t.settings.update({ whileMediaPlays: false });
    await settle();
    expect(automaticRows(t)).toHaveLength(3);
  });

  it("names each program once, by the name it gives itself, in the menu's language", async () => {
    const t = await start({ stored: { whileMediaPlays: true } });
    t.automaticHost.media(true, ['Chromium', 'Chromium', 'Lecteur multimédia VLC']);
    await settle();
    expect(automaticRows(t).at(-1)).toBe('(disabled) Playing: Chromium, Lecteur multimédia VLC');
    t.host.emit('locale-changed', 'fr-FR');
    await settle();
    expect(automaticRows(t).at(-1)).toBe(
      '(disabled) En lecture : Chromium, Lecteur multimédia VLC',
    );
  });

  it('relabels its rows in German and French', async () => {
    const t = await start();
    t.host.emit('locale-changed', 'de-DE');
    await settle();
    expect(t.menus.row('automatic').text).toBe('Automatisch');
    expect(automaticRows(t)).toEqual([
      'Während Medien abgespielt werden',
      'Während ein Fenster im Vollbild ist',
      'Nur im Netzbetrieb',
    ]);
    t.host.emit('locale-changed', 'fr-FR');
    await settle();
    expect(t.menus.row('automatic').text).toBe('Automatiquement');
    expect(automaticRows(t)[2]).toBe('Seulement sur secteur');
  });
});

describe('what the host watches', () => {
  it('only what a rule that is on needs, from the stored settings on, and nothing more', async () => {
    const off = await start();
    await off.advance(3_000);
    expect(off.automaticHost.watches).toEqual([]);
    off.menus.click('while-full-screen');
    await settle();
    off.menus.click('while-media-plays');
    await settle();
    off.menus.click('while-full-screen');
    off.menus.click('while-media-plays');
    await settle();
    expect(off.automaticHost.watches).toEqual(['fullScreen', 'media fullScreen', '']);

    const on = await start({ stored: { whileMediaPlays: true } });
    await settle();
    expect(on.automaticHost.watches).toEqual(['media']);
  });
});

describe('while media plays', () => {
  it('takes nothing while the rule is off', async () => {
    const t = await start();
    t.automaticHost.media(true);
    await t.advance(10_000);
    expect(t.automaticHost.changes).toEqual([]);
  });

  it('holds while playing, shows it, and gives back after the grace once paused', async () => {
    const t = await start({ stored: { whileMediaPlays: true } });
    t.automaticHost.media(true);
    await settle();
    expect(t.automaticHost.holds).toEqual(['media']);
    expect(t.menus.outline()[1]).toBe(`(${HELD_MEDIA})`);
    expect(t.menus.tray.tooltips.at(-1)).toBe(`Kelo is not running\n${HELD_MEDIA}`);
    expect(t.menus.tray.images.at(-1)).toBe(AWAKE_IMAGE);
    // The person's run is untouched: the toggle still offers a start.
    expect(t.menus.row('toggle').text).toBe('Start Kelo');
    expect(t.awake.running).toBe(false);

    t.automaticHost.media(false);
    await t.advance(MEDIA_GRACE_MS - 100);
    expect(t.automaticHost.holds).toEqual(['media']);
    await t.advance(100);
    expect(t.automaticHost.holds).toEqual([]);
    expect(t.menus.outline()[1]).toBe('---');
    expect(t.menus.tray.images.at(-1)).toBe(ASLEEP_IMAGE);
    expect(t.automaticHost.changes).toEqual(['media on', 'media off']);
  });

  it('keeps the hold through a pause shorter than the grace', async () => {
    const t = await start({ stored: { whileMediaPlays: true } });
    t.automaticHost.media(true);
    await settle();
    t.automaticHost.media(false);
    await t.advance(MEDIA_GRACE_MS - 1000);
    t.automaticHost.media(true);
    await t.advance(3 * MEDIA_GRACE_MS);
    expect(t.automaticHost.changes).toEqual(['media on']);
  });

  it('gives back at once, without the grace, when the person turns the rule off', async () => {
    const t = await start({ stored: { whileMediaPlays: true } });
    t.automaticHost.media(true);
    await t.advance(HOLD_CHANGE_INTERVAL_MS);
    t.menus.click('while-media-plays');
    await settle();
    expect(t.automaticHost.holds).toEqual([]);
  });

  it("neither starts, changes nor ends the person's run, and the person's stop leaves the hold", async () => {
    const t = await start({ stored: { whileMediaPlays: true } });
    t.menus.click('toggle');
    await settle();
    expect(t.awake.running).toBe(true);
    t.automaticHost.media(true);
    await settle();
    expect(t.automaticHost.holds).toEqual(['media']);
    t.menus.click('toggle');
    await settle();
    expect(t.awake.running).toBe(false);
    expect(t.automaticHost.holds).toEqual(['media']);
    expect(t.menus.outline().slice(0, 4)).toEqual([
      '(Kelo is not running)',
      `(${HELD_MEDIA})`,
      '---',
      'Start Kelo',
    ]);
  });
});

describe('a flood of changes', () => {
  it('takes or gives back a hold at most once a second, and ends on the last fact', async () => {
    const t = await start({ stored: { whileFullScreen: true } });
    // A window that flips in and out of full screen every 50 ms for 3 s.
    for (let i = 0; i < 60; i++) {
      t.automaticHost.fullScreen(i % 2 === 0);
      await t.advance(50);
    }
    expect(t.automaticHost.changes.length).toBeLessThanOrEqual(4);
    t.automaticHost.fullScreen(true);
    await t.advance(2 * HOLD_CHANGE_INTERVAL_MS);
    expect(t.automaticHost.holds).toEqual(['fullScreen']);
    const changes = t.automaticHost.changes.length;
    await t.advance(10_000);
    expect(t.automaticHost.changes).toHaveLength(changes);
  });

  it('does not ask again every second after the host refused a hold', async () => {
    const t = await start({ stored: { whileFullScreen: true } });
    t.host.refuseOnce('automatic.hold', () => true, { code: 'refused' });
    t.automaticHost.fullScreen(true);
    await t.advance(10_000);
    expect(t.host.callsTo('automatic.hold')).toHaveLength(1);
    expect(t.menus.outline()[1]).toBe('---');
    // A new fact tries again.
    t.automaticHost.fullScreen(false);
    await t.advance(HOLD_CHANGE_INTERVAL_MS);
    t.automaticHost.fullScreen(true);
    await t.advance(HOLD_CHANGE_INTERVAL_MS);
    expect(t.automaticHost.holds).toEqual(['fullScreen']);
  });
});

describe('only on mains power', () => {
  it('on battery takes nothing, ends what holds with a notice, and holds again on mains', async () => {
    const t = await start({
      battery: { ...ON_MAINS, onBattery: true },
      stored: { whileMediaPlays: true, whileFullScreen: true, onlyOnMainsPower: true },
    });
    t.automaticHost.media(true);
    t.automaticHost.fullScreen(true);
    await t.advance(10_000);
    expect(t.automaticHost.changes).toEqual([]);

    t.battery.set({ onBattery: false });
    await settle();
    expect(t.automaticHost.holds.sort()).toEqual(['fullScreen', 'media']);
    expect(t.menus.outline()[1]).toBe('(Kept awake automatically: media and full screen)');

    t.battery.set({ onBattery: true });
    // No grace on battery: both go as soon as the once-a-second limit lets them.
    await t.advance(HOLD_CHANGE_INTERVAL_MS);
    expect(t.automaticHost.holds).toEqual([]);
    expect(notices(t)).toEqual([ON_BATTERY_NOTICE]);

    t.battery.set({ onBattery: false });
    await t.advance(HOLD_CHANGE_INTERVAL_MS);
    expect(t.automaticHost.holds.sort()).toEqual(['fullScreen', 'media']);
    expect(notices(t)).toHaveLength(1);
  });

  it('says nothing on battery when nothing automatic held', async () => {
    const t = await start({ battery: ON_MAINS, stored: { onlyOnMainsPower: true } });
    t.battery.set({ onBattery: true });
    await settle();
    expect(notices(t)).toEqual([]);
  });

  it('ends the watched apps\u2019 run on battery and starts it again on mains', async () => {
    const t = await start({
      battery: ON_MAINS,
      appsRunning: true,
      stored: { onlyOnMainsPower: true, appsToWatch: ['/usr/share/applications/a.desktop'] },
    });
    await t.advance(100);
    expect(t.awake.running).toBe(true);
    t.battery.set({ onBattery: true });
    await settle();
    expect(t.awake.running).toBe(false);
    expect(notices(t)).toEqual([ON_BATTERY_NOTICE]);
    // The watcher checks again and again, but starts nothing on battery.
    await t.advance(10_000);
    expect(t.awake.running).toBe(false);
    t.battery.set({ onBattery: false });
    await t.advance(5000);
    expect(t.awake.running).toBe(true);
  });

  it('ends the watched apps\u2019 run whose start was on its way when the battery took over', async () => {
    const t = await start({
      battery: ON_MAINS,
      appsRunning: true,
      stored: { onlyOnMainsPower: true, appsToWatch: ['/usr/share/applications/a.desktop'] },
    });
    const releaseStart = t.awake.hold('start_caffeinate');
    await t.advance(100);
    t.battery.set({ onBattery: true });
    await settle();
    releaseStart();
    await settle();
    expect(t.awake.running).toBe(false);
    expect(notices(t)).toEqual([ON_BATTERY_NOTICE]);
  });

  it('leaves a run the person started on battery alone', async () => {
    const t = await start({
      battery: { ...ON_MAINS, onBattery: true },
      stored: { onlyOnMainsPower: true },
    });
    t.menus.click('toggle');
    await settle();
    expect(t.awake.running).toBe(true);
    t.battery.set({ onBattery: false });
    await settle();
    t.battery.set({ onBattery: true });
    await t.advance(5000);
    expect(t.awake.running).toBe(true);
  });

  it('has no say while the setting is off', async () => {
    const t = await start({
      battery: { ...ON_MAINS, onBattery: true },
      stored: { whileMediaPlays: true },
    });
    t.automaticHost.media(true);
    await settle();
    expect(t.automaticHost.holds).toEqual(['media']);
  });
});
