import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { APPS_WATCHED_MESSAGE } from '../../../ui/controller/control/control-service';
import { ControllerFixture } from '../support/controller-fixture';
import { settle } from '../support/host-setup';

const NOW = Date.parse('2024-03-01T10:00:00.000Z');
const SAFARI = '/Applications/Safari.app';

let kelo: ControllerFixture | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});

afterEach(() => {
  kelo?.dispose();
  kelo = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function start(options: Parameters<typeof ControllerFixture.start>[0] = {}) {
  kelo = await ControllerFixture.start(options);
  return kelo;
}

describe('status publication', () => {
  it('waits for the stored settings and the first status, then sends one status', async () => {
    let releaseEntries: () => void = () => undefined;
    let releaseStatus: () => void = () => undefined;
    const pending = ControllerFixture.start({
      stored: { keepDisplayOn: false, appsToWatch: [SAFARI] },
      before: (fixture) => {
        releaseEntries = fixture.store.holdEntries();
        releaseStatus = fixture.awake.hold('check_caffeinate_status');
      },
    });
    await settle();
    releaseStatus();
    await settle();
    // The defaults are not the person's settings: nothing is reported from them.
    expect(kelo?.control.statuses ?? []).toEqual([]);
    releaseEntries();
    kelo = await pending;
    expect(kelo.control.statuses).toEqual([
      {
        running: false,
        startedAt: null,
        duration: null,
        display: false,
        watchedApps: 1,
        displaySetting: false,
      },
    ]);
  });

  it('sends a run found running with its start and length', async () => {
    const kelo = await start({ before: (fixture) => fixture.awake.runSince(3600, 60) });
    expect(kelo.control.statuses).toEqual([
      {
        running: true,
        startedAt: NOW - 60_000,
        duration: 3600,
        display: true,
        watchedApps: 0,
        displaySetting: true,
      },
    ]);
  });

  it('sends every change once, and nothing while the countdown ticks', async () => {
    const kelo = await start();
    await kelo.caffeinate.start({ timeout: 600 });
    await kelo.advance(5000);
    // The host's own events reload the same record: no change.
    kelo.host.emit('caffeinate-running', 4242);
    await settle();
    await kelo.caffeinate.stop();
    await settle();
    kelo.settings.update({ appsToWatch: [SAFARI] });
    await settle();
    kelo.settings.update({ keepDisplayOn: false });
    await settle();

    expect(kelo.control.statuses).toEqual(
      [
        { running: false, startedAt: null, duration: null, display: true, watchedApps: 0 },
        { running: true, startedAt: NOW, duration: 600, display: true, watchedApps: 0 },
        { running: false, startedAt: null, duration: null, display: true, watchedApps: 0 },
        { running: false, startedAt: null, duration: null, display: true, watchedApps: 1 },
        { running: false, startedAt: null, duration: null, display: false, watchedApps: 1 },
      ].map((status) => ({ ...status, displaySetting: status.display })),
    );
  });

  it('a failed report is sent again with the next change', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const kelo = await start({
      before: (fixture) =>
        fixture.host.refuseOnce('control.status', () => true, 'the bridge is busy'),
    });
    expect(kelo.control.statuses).toEqual([]);
    await kelo.caffeinate.start();
    await settle();
    expect(kelo.control.statuses).toHaveLength(1);
    expect(kelo.control.lastStatus?.running).toBe(true);
  });
});

describe('start requests', () => {
  it.each<[string, Record<string, unknown>, { duration: number; keepDisplayOn: boolean }]>([
    ['without limit, display as set', { seconds: 0 }, { duration: 0, keepDisplayOn: true }],
    ['ten minutes', { seconds: 600 }, { duration: 600, keepDisplayOn: true }],
    [
      'display off for this run',
      { seconds: 60, display: false },
      { duration: 60, keepDisplayOn: false },
    ],
  ])('%s', async (_, fields, sent) => {
    const kelo = await start();
    const id = kelo.control.request({ action: 'start', ...fields });
    await settle();
    expect(kelo.control.replyTo(id)).toEqual({ id, ok: true });
    expect(kelo.awakeCommands()).toEqual([{ name: 'start_caffeinate', args: sent }]);
    expect(kelo.control.lastStatus).toMatchObject({
      running: true,
      duration: sent.duration || null,
      display: sent.keepDisplayOn,
    });
  });

  it('the display override leaves the setting alone; a restart for a setting change uses the setting', async () => {
    const kelo = await start();
    kelo.control.request({ action: 'start', seconds: 3600, display: false });
    await settle();
    expect(kelo.settings.value.value.keepDisplayOn).toBe(true);
    expect(kelo.caffeinate.display.value).toBe(false);

    await kelo.advance(10_000);
    await kelo.caffeinate.restart();
    await settle();
    expect(kelo.awakeCommands().slice(-1)).toEqual([
      { name: 'start_caffeinate', args: { duration: 3590, keepDisplayOn: true, replace: true } },
    ]);
    expect(kelo.control.lastStatus?.display).toBe(true);
  });

  it('replaces a run in progress, holding the new one before the old is given back', async () => {
    const kelo = await start({ before: (fixture) => fixture.awake.runSince(null) });
    const id = kelo.control.request({ action: 'start', seconds: 1200 });
    await settle();
    expect(kelo.control.replyTo(id)).toEqual({ id, ok: true });
    expect(kelo.awakeCommands()).toEqual([
      { name: 'start_caffeinate', args: { duration: 1200, keepDisplayOn: true, replace: true } },
    ]);
    expect(kelo.caffeinate.status.value.duration).toBe(1200);
  });

  it('a refused start answers startFailed with the reason in English, whatever the language', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const kelo = await start();
    kelo.translator.use('de');
    kelo.host.refuseOnce('start_caffeinate', () => true, {
      AssertionCreationFailed: { code: 0xe00002c7 },
    });
    const id = kelo.control.request({ action: 'start', seconds: 0 });
    await settle();
    expect(kelo.control.replyTo(id)).toEqual({
      id,
      ok: false,
      error: 'startFailed',
      message:
        'No power management service answered: logind or the screen saver service is missing.',
    });
    expect(kelo.caffeinate.running.value).toBe(false);
  });

  it('a request that arrives before the first status waits for it', async () => {
    let early: ControllerFixture | undefined;
    let releaseEntries: () => void = () => undefined;
    const pending = ControllerFixture.start({
      before: (fixture) => {
        early = fixture;
        releaseEntries = fixture.store.holdEntries();
      },
    });
    await settle();
    const id = early!.control.request({ action: 'start', seconds: 0 });
    await settle();
    expect(early!.control.replies).toEqual([]);
    expect(early!.awakeCommands()).toEqual([]);

    releaseEntries();
    kelo = await pending;
    await settle();
    expect(kelo.control.statuses[0]?.running).toBe(false);
    expect(kelo.control.replyTo(id)).toEqual({ id, ok: true });
    expect(kelo.control.lastStatus?.running).toBe(true);
  });
});

describe('stop requests', () => {
  it.each([
    ['a run in progress is stopped', true, [{ name: 'stop_caffeinate', args: {} }]],
    ['with nothing running it succeeds without a call', false, []],
  ])('%s', async (_, running, commands) => {
    const kelo = await start({
      before: (fixture) => {
        if (running) fixture.awake.runSince(600);
      },
    });
    const id = kelo.control.request({ action: 'stop' });
    await settle();
    expect(kelo.control.replyTo(id)).toEqual({ id, ok: true });
    expect(kelo.awakeCommands()).toEqual(commands);
    expect(kelo.caffeinate.running.value).toBe(false);
  });

  it('a run that ended meanwhile counts as stopped', async () => {
    const kelo = await start({ before: (fixture) => fixture.awake.runSince(600) });
    kelo.awake.running = false; // ended without the UI hearing of it yet
    const id = kelo.control.request({ action: 'stop' });
    await settle();
    expect(kelo.control.replyTo(id)).toEqual({ id, ok: true });
    expect(kelo.caffeinate.running.value).toBe(false);
  });
});

describe('refusals', () => {
  it.each([
    ['start', { action: 'start', seconds: 600 }],
    ['stop', { action: 'stop' }],
  ])('%s is refused with appsWatched while applications are watched', async (_, fields) => {
    const kelo = await start({ stored: { appsToWatch: [SAFARI] } });
    kelo.runningApps.add(SAFARI);
    await kelo.advance(2500);
    const commands = kelo.awakeCommands();
    const id = kelo.control.request(fields);
    await settle();
    expect(kelo.control.replyTo(id)).toEqual({
      id,
      ok: false,
      error: 'appsWatched',
      message: APPS_WATCHED_MESSAGE,
    });
    expect(kelo.awakeCommands()).toEqual(commands);
  });

  it.each<[string, unknown, string | null]>([
    ['an unknown action', { id: 4, action: 'pause' }, 'unknown action "pause"'],
    ['negative seconds', { id: 4, action: 'start', seconds: -1 }, 'seconds must be'],
    ['fractional seconds', { id: 4, action: 'start', seconds: 1.5 }, 'seconds must be'],
    ['display as a text', { id: 4, action: 'start', seconds: 0, display: 'yes' }, 'display must'],
    ['no id', { action: 'stop' }, null],
    ['an id that is not a whole number', { id: 'x', action: 'stop' }, null],
    ['no object at all', 'stop', null],
  ])(
    '%s: nothing changes; answered with the fault when it has an id',
    async (_, payload, fault) => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const kelo = await start();
      kelo.control.raw(payload);
      await settle();
      expect(kelo.awakeCommands()).toEqual([]);
      if (fault === null) {
        expect(kelo.control.replies).toEqual([]);
      } else {
        expect(kelo.control.replies).toHaveLength(1);
        expect(kelo.control.replies[0]).toMatchObject({ id: 4, ok: false, error: 'startFailed' });
        expect(kelo.control.replies[0]).toHaveProperty('message', expect.stringContaining(fault));
      }
    },
  );
});

describe('request order', () => {
  it('answers requests one at a time, in order', async () => {
    const kelo = await start();
    const releaseStart = kelo.awake.hold('start_caffeinate');
    const first = kelo.control.request({ action: 'start', seconds: 0 });
    const second = kelo.control.request({ action: 'stop' });
    await settle();
    expect(kelo.control.replies).toEqual([]);
    releaseStart();
    await settle();
    expect(kelo.control.replies.map((reply) => reply.id)).toEqual([first, second]);
    expect(kelo.caffeinate.running.value).toBe(false);
  });
});

it('dispose stops answering', async () => {
  const kelo = await start();
  kelo.controlService.dispose();
  kelo.control.request({ action: 'start', seconds: 0 });
  await settle();
  expect(kelo.control.replies).toEqual([]);
});
