import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BatteryState } from '../../../ui/host/battery';
import { ControllerFixture, type ControllerOptions } from '../support/controller-fixture';
import { settle } from '../support/host-setup';

const SAFARI = '/Applications/Safari.app';
const CHECK_MS = 2500;
const LOW_NOTICE =
  'Kelo stopped: the battery is low / The battery is at 20%. The computer may sleep again.';
const ON_BATTERY: BatteryState = { available: true, onBattery: true, percentage: 50 };

let kelo: ControllerFixture | undefined;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  kelo?.dispose();
  kelo = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function start(options: ControllerOptions = {}): Promise<ControllerFixture> {
  kelo = await ControllerFixture.start({ battery: ON_BATTERY, ...options });
  return kelo;
}

/** Starts with watched Safari running, so the watcher keeps a run going. */
async function startWatching(options: ControllerOptions = {}): Promise<ControllerFixture> {
  const kelo = await start({
    ...options,
    stored: { appsToWatch: [SAFARI], ...options.stored },
    before: (fixture) => fixture.runningApps.add(SAFARI),
  });
  expect(kelo.caffeinate.running.value).toBe(true);
  return kelo;
}

describe('a battery falling to 20%', () => {
  it.each<[string, () => Promise<ControllerFixture>]>([
    [
      'a run a person started',
      async () => {
        const kelo = await start();
        await kelo.caffeinate.start({ timeout: 3600 });
        return kelo;
      },
    ],
    ['a run kept by watched applications', () => startWatching()],
  ])('stops %s and says why', async (_, begin) => {
    const kelo = await begin();
    kelo.battery.set({ percentage: 21 });
    await settle();
    expect(kelo.caffeinate.running.value).toBe(true);

    kelo.battery.set({ percentage: 20 });
    await settle();
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.notices.texts()).toEqual([LOW_NOTICE]);
    // Not a run that ended by its time: no end notice.
    await kelo.advance(2 * 3600_000);
    expect(kelo.notices.shown).toHaveLength(1);
  });

  it.each<[string, ControllerOptions, Partial<BatteryState>]>([
    ['the setting is off', { stored: { stopOnLowBattery: false } }, { percentage: 10 }],
    ['on the charger', { battery: { ...ON_BATTERY, onBattery: false } }, { percentage: 10 }],
    ['without a battery', { battery: { ...ON_BATTERY, available: false } }, { percentage: 10 }],
  ])('leaves the run alone when %s', async (_, options, change) => {
    const kelo = await start(options);
    await kelo.caffeinate.start();
    kelo.battery.set(change);
    await settle();
    expect(kelo.caffeinate.running.value).toBe(true);
    expect(kelo.notices.shown).toEqual([]);
  });

  it('with nothing running, stops nothing and says nothing', async () => {
    const kelo = await start();
    kelo.battery.set({ percentage: 15 });
    await settle();
    expect(kelo.awakeCommands()).toEqual([]);
    expect(kelo.notices.shown).toEqual([]);
  });

  it('at start-up, ends a run found running, but only once the stored settings are read', async () => {
    const low = { ...ON_BATTERY, percentage: 12 };
    const kept = await start({
      battery: low,
      stored: { stopOnLowBattery: false },
      before: (fixture) => fixture.awake.runSince(null),
    });
    expect(kept.caffeinate.running.value).toBe(true);
    kept.dispose();

    kelo = await start({ battery: low, before: (fixture) => fixture.awake.runSince(null) });
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.notices.shown.map((shown) => shown.title)).toEqual([
      'Kelo stopped: the battery is low',
    ]);
  });
});

describe('the app watcher while the battery is low', () => {
  it('starts no run; once the battery is above 20% it starts again', async () => {
    const kelo = await startWatching();
    kelo.battery.set({ percentage: 19 });
    await kelo.advance(5 * CHECK_MS);
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.host.callsTo('start_caffeinate')).toHaveLength(1);

    kelo.battery.set({ percentage: 21 });
    await kelo.advance(CHECK_MS);
    expect(kelo.caffeinate.running.value).toBe(true);
  });

  it('starts again once the charger is connected, though the charge is still low', async () => {
    const kelo = await startWatching();
    kelo.battery.set({ percentage: 19 });
    await kelo.advance(CHECK_MS);
    kelo.battery.set({ onBattery: false });
    await kelo.advance(CHECK_MS);
    expect(kelo.caffeinate.running.value).toBe(true);
  });

  it('a start on its way when the battery turns low is ended on arrival', async () => {
    const kelo = await start({ stored: { appsToWatch: [SAFARI] } });
    const releaseStart = kelo.awake.hold('start_caffeinate');
    kelo.runningApps.add(SAFARI);
    await kelo.advance(CHECK_MS);
    kelo.battery.set({ percentage: 18 });
    await settle();
    releaseStart();
    await settle();
    expect(kelo.caffeinate.running.value).toBe(false);
    expect(kelo.notices.shown).toHaveLength(1);
  });
});

describe('a person who starts a run while the battery is low', () => {
  it('keeps it; the guard acts again only once the condition clears and returns', async () => {
    const kelo = await start();
    kelo.battery.set({ percentage: 15 });
    await settle();
    const id = kelo.control.request({ action: 'start', seconds: 0 });
    await settle();
    expect(kelo.control.replyTo(id)).toEqual({ id, ok: true });
    kelo.battery.set({ percentage: 14 });
    await kelo.advance(CHECK_MS);
    expect(kelo.caffeinate.running.value).toBe(true);

    kelo.battery.set({ onBattery: false });
    await settle();
    kelo.battery.set({ onBattery: true });
    await settle();
    expect(kelo.caffeinate.running.value).toBe(false);
  });
});
