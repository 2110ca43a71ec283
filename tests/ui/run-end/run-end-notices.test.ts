import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ControllerFixture, type ControllerOptions } from '../support/controller-fixture';
import { settle } from '../support/host-setup';

const ENDED = 'Kelo stopped: the computer may sleep again / The time you set is up.';
const WARNING = {
  title: 'Kelo stops in 5 minutes',
  body: 'Then the computer may sleep again.',
  actions: [{ id: 'extend', label: '1 hour more' }],
};
const MINUTE = 60_000;

let kelo: ControllerFixture | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2024-03-01T10:00:00.000Z'));
});

afterEach(() => {
  kelo?.dispose();
  kelo = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function start(options: ControllerOptions = {}): Promise<ControllerFixture> {
  kelo = await ControllerFixture.start(options);
  return kelo;
}

describe('the notice at the end of a run', () => {
  it('tells of a timed run that ends by its time', async () => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 600 });
    await kelo.advance(10 * MINUTE + 1500);
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.notices.texts()).toEqual([ENDED]);
  });

  it('tells once of a timed run the host ends at its time, before the countdown sees it over', async () => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 600 });
    await kelo.advance(10 * MINUTE);
    kelo.awake.endHere();
    await settle();
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.notices.texts()).toEqual([ENDED]);
    await kelo.advance(2 * MINUTE);
    expect(kelo.notices.texts()).toEqual([ENDED]);
  });

  it('says nothing of a timed run the host ends before its time', async () => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 600 });
    await kelo.advance(5 * MINUTE);
    kelo.awake.endHere();
    await settle();
    expect(kelo.caffeinate.running.value).toBe(false);
    await kelo.advance(10 * MINUTE);
    expect(kelo.notices.shown).toEqual([]);
  });

  it.each<[string, (kelo: ControllerFixture) => Promise<unknown>]>([
    ['stopped from the menu', (kelo) => kelo.caffeinate.stop()],
    [
      'stopped by a control request',
      (kelo) => Promise.resolve(kelo.control.request({ action: 'stop' })),
    ],
    ['replaced by another run', (kelo) => kelo.caffeinate.start({ timeout: 3600 })],
    ['started again for a changed setting', (kelo) => kelo.caffeinate.restart()],
  ])('says nothing of a timed run %s', async (_, end) => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 600 });
    await kelo.advance(MINUTE);
    await end(kelo);
    await settle();
    await kelo.advance(2 * MINUTE);
    expect(kelo.notices.shown).toEqual([]);
  });

  it('says nothing when the setting is off', async () => {
    const kelo = await start({ stored: { notifyWhenRunEnds: false } });
    await kelo.caffeinate.start({ timeout: 600 });
    await kelo.advance(10 * MINUTE + 1500);
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.notices.shown).toEqual([]);
  });

  it('in the language of the menu', async () => {
    const kelo = await start();
    kelo.translator.use('de');
    await kelo.caffeinate.start({ timeout: 60 });
    await kelo.advance(MINUTE + 1500);
    expect(kelo.notices.texts()).toEqual([
      'Kelo gestoppt: Der Computer darf wieder schlafen / Die eingestellte Zeit ist um.',
    ]);
  });
});

describe('the warning before the end', () => {
  it('comes 5 minutes before the end of a run longer than 15 minutes, once', async () => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 30 * 60 });
    await kelo.advance(25 * MINUTE - 2000);
    expect(kelo.notices.shown).toEqual([]);
    await kelo.advance(3000);
    expect(kelo.notices.shown).toEqual([{ id: 1, ...WARNING }]);
    await kelo.advance(4 * MINUTE);
    expect(kelo.notices.shown).toHaveLength(1);
  });

  it.each<[string, ControllerOptions, number]>([
    ['a run of exactly 15 minutes', {}, 15 * 60],
    ['a run of 10 minutes', {}, 10 * 60],
    ['the setting off', { stored: { notifyWhenRunEnds: false } }, 60 * 60],
  ])('does not come for %s', async (_, options, seconds) => {
    const kelo = await start(options);
    await kelo.caffeinate.start({ timeout: seconds });
    await kelo.advance(seconds * 1000 - 1000);
    expect(kelo.notices.shown.filter((shown) => shown.actions)).toEqual([]);
  });

  it('counts the minutes left for a long run found late in its time', async () => {
    const kelo = await start({ before: (fixture) => fixture.awake.runSince(3600, 3600 - 150) });
    await kelo.advance(1000);
    expect(kelo.notices.shown.map((shown) => shown.title)).toEqual(['Kelo stops in 3 minutes']);
  });

  it.each<[string, (kelo: ControllerFixture) => Promise<unknown>]>([
    ['the run is stopped', (kelo) => kelo.caffeinate.stop()],
    ['the run ends by its time', (kelo) => kelo.advance(6 * MINUTE)],
    ['another run replaces it', (kelo) => kelo.caffeinate.start({ timeout: 0 })],
  ])('is withdrawn when %s', async (_, end) => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 20 * 60 });
    await kelo.advance(15 * MINUTE + 1000);
    expect(kelo.notices.shown).toHaveLength(1);
    await end(kelo);
    await settle();
    expect(kelo.notices.closed).toEqual([1]);
  });

  it('stays for the same run started again for a changed setting', async () => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 20 * 60 });
    await kelo.advance(16 * MINUTE + 300);
    kelo.settings.update({ keepDisplayOn: false });
    await kelo.caffeinate.restart();
    await kelo.advance(1000);
    expect(kelo.awakeCommands().at(-1)?.args).toEqual({
      duration: 240,
      keepDisplayOn: false,
      replace: true,
    });
    expect(kelo.notices.closed).toEqual([]);
    expect(kelo.notices.shown).toHaveLength(1);
  });

  it('withdrawn before the host numbered it, it is withdrawn once the number comes', async () => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 20 * 60 });
    let answer: () => void = () => undefined;
    const shown = new Promise<void>((resolve) => (answer = resolve));
    kelo.host.handle('notice.show', async () => {
      await shown;
      return 9;
    });
    await kelo.advance(15 * MINUTE + 1000);
    await kelo.caffeinate.stop();
    await settle();
    expect(kelo.notices.closed).toEqual([]);
    answer();
    await settle();
    expect(kelo.notices.closed).toEqual([9]);
  });
});

describe('one hour more', () => {
  it('extends the run by an hour on its time left, keeping its display choice', async () => {
    const kelo = await start();
    kelo.control.request({ action: 'start', seconds: 20 * 60, display: false });
    await settle();
    await kelo.advance(16 * MINUTE);
    const commandsBefore = kelo.awakeCommands().length;

    kelo.notices.pick(1, 'extend');
    await settle();
    expect(kelo.notices.closed).toEqual([1]);
    expect(kelo.awakeCommands().slice(commandsBefore)).toEqual([
      {
        name: 'start_caffeinate',
        args: { duration: 4 * 60 + 3600, keepDisplayOn: false, replace: true },
      },
    ]);
    expect(kelo.caffeinate.running.value).toBe(true);
    // The extended run is warned about again, 5 minutes before its new end.
    await kelo.advance(60 * MINUTE - 1000);
    expect(kelo.notices.shown.map((shown) => shown.title)).toEqual([WARNING.title, WARNING.title]);
  });

  it.each<[string, number, string, (kelo: ControllerFixture) => Promise<unknown>]>([
    ['another notice', 2, 'extend', () => Promise.resolve()],
    ['another action', 1, 'default', () => Promise.resolve()],
    ['a run already stopped', 1, 'extend', (kelo) => kelo.caffeinate.stop()],
  ])('is ignored for %s', async (_, id, action, before) => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 20 * 60 });
    await kelo.advance(16 * MINUTE);
    await before(kelo);
    await settle();
    const commandsBefore = kelo.awakeCommands().length;
    kelo.notices.pick(id, action);
    await settle();
    expect(kelo.awakeCommands().length).toBe(commandsBefore);
  });
});
