import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Rejection } from '../fakes/fake-host';
import { FakeAwakeState } from '../support/fake-awake-state';
import { settle } from '../support/host-setup';
import { TrayFixture } from './tray-fixture';

const UNSUPPORTED = { AssertionCreationFailed: { code: 0xe00002c7 | 0 } };

let tray: TrayFixture | undefined;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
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

const refuseStarts = ({ host }: { host: TrayFixture['host'] }) =>
  host.handle('start_caffeinate', () => {
    throw new Rejection(UNSUPPORTED);
  });

describe('the tray icon’s tooltip', () => {
  it('names the state, in the current language, and is set once per change', async () => {
    const t = await start();
    expect(t.menus.tray.tooltips).toEqual(['Kelo is not running']);

    t.menus.click('toggle');
    await settle();
    t.host.emit('locale-changed', 'de-DE');
    await settle();
    t.host.emit('locale-changed', 'fr-FR');
    await settle();
    t.menus.click('toggle');
    await settle();
    // The countdown and other menu updates in between change nothing here.
    await t.advance(3000);
    expect(t.menus.tray.tooltips).toEqual([
      'Kelo is not running',
      'Kelo is running',
      'Kelo läuft',
      'Kelo actif',
      'Kelo arrêté',
    ]);
  });

  it('leaves a failed start to the notification where the desktop shows one', async () => {
    const t = await start({ before: refuseStarts });
    t.menus.click('toggle');
    await settle();
    expect(t.notices.texts()).toEqual([
      'Kelo could not keep the computer awake / No power management service answered: logind or the screen saver service is missing.',
    ]);
    expect(t.menus.tray.tooltips).toEqual(['Kelo is not running']);
    // The console line says what failed, not "[object Object]".
    expect(errors).toHaveBeenCalledWith(
      'Failed to toggle caffeinate: AssertionCreationFailed (code 0xe00002c7)',
    );
  });

  it('tells a failed start itself where the desktop has no notifications, until a start works', async () => {
    const t = await start({
      before: (fixture) => {
        refuseStarts(fixture);
        fixture.notices.hasService = false;
      },
    });
    t.menus.click({ parentId: 'timeout', position: 1 });
    await settle();
    expect(t.menus.tray.tooltips.at(-1)).toBe(
      'Kelo is not running\nKelo could not keep the computer awake\n' +
        'No power management service answered: logind or the screen saver service is missing.',
    );

    t.host.emit('locale-changed', 'de-CH');
    await settle();
    expect(t.menus.tray.tooltips.at(-1)).toBe(
      'Kelo läuft nicht\nKelo konnte den Computer nicht wach halten\n' +
        'Kein Energieverwaltungsdienst hat geantwortet: logind oder der Bildschirmschoner-Dienst fehlt.',
    );

    new FakeAwakeState(t.host); // the desktop accepts starts again
    t.menus.click('toggle');
    await settle();
    expect(t.menus.tray.tooltips.at(-1)).toBe('Kelo läuft');
  });

  it('gives a timed run’s time left and end time, following the countdown and the language', async () => {
    vi.setSystemTime(new Date(2025, 2, 3, 21, 15));
    const t = await start();
    t.menus.click({ parentId: 'timeout', position: 2 });
    await t.advance(500);
    expect(t.menus.tray.tooltips.at(-1)).toBe(
      'Kelo is running\nTime left: 30m 0s\nEnds at 9:45\u202FPM',
    );
    await t.advance(60_000);
    expect(t.menus.tray.tooltips.at(-1)).toBe(
      'Kelo is running\nTime left: 29m 0s\nEnds at 9:45\u202FPM',
    );

    t.host.emit('locale-changed', 'de-DE');
    await settle();
    expect(t.menus.tray.tooltips.at(-1)).toBe('Kelo läuft\nÜbrig: 29m 0s\nEndet um 21:45');
    t.host.emit('locale-changed', 'fr-FR');
    await settle();
    expect(t.menus.tray.tooltips.at(-1)).toBe('Kelo actif\nRestant : 29m 0s\nSe termine à 21:45');

    t.menus.click('toggle');
    await settle();
    expect(t.menus.tray.tooltips.at(-1)).toBe('Kelo arrêté');
  });

  it('names the day only of an end that falls on another day', async () => {
    vi.setSystemTime(new Date(2025, 2, 3, 21, 15));
    const t = await start({ locale: 'de-DE' });
    t.menus.click({ parentId: 'timeout', position: 4 });
    await t.advance(500);
    expect(t.menus.tray.tooltips.at(-1)).toBe('Kelo läuft\nÜbrig: 2h 0s\nEndet um 23:15');
    t.menus.click({ parentId: 'timeout', position: 6 });
    await t.advance(500);
    expect(t.menus.tray.tooltips.at(-1)?.split('\n')[2]).toBe('Endet am 04.03.25 um 05:15');
  });
});
