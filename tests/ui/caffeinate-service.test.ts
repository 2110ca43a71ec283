import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AwakeStatus } from '../../ui/shared/awake-status';
import { CaffeinateService } from '../../ui/controller/caffeinate/caffeinate-service';
import { reactive, type Reactive } from '../../ui/controller/reactive';
import { DEFAULT_SETTINGS, type Settings } from '../../ui/shared/settings';
import { FakeHost, Rejection } from './fakes/fake-host';
import { FakeAwakeState } from './support/fake-awake-state';
import { installFakeHost, settle } from './support/host-setup';
import { formatRfc2822 } from './support/rfc2822-format';
import { hostError } from './support/host-error-matcher';

const IDLE: AwakeStatus = {
  running: false,
  pid: null,
  duration: null,
  starttime: null,
  error: null,
};

let host: FakeHost;
let awake: FakeAwakeState;
let settings: Reactive<Settings>;
let service: CaffeinateService | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2024-03-01T10:00:00.000Z'));
  host = installFakeHost();
  awake = new FakeAwakeState(host);
  settings = reactive(DEFAULT_SETTINGS);
});

afterEach(() => {
  service?.dispose();
  service = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function createService(): Promise<CaffeinateService> {
  service = new CaffeinateService({ value: settings });
  await settle();
  return service;
}

function record(remaining: CaffeinateService): Array<number | null> {
  const seen: Array<number | null> = [];
  remaining.remaining$.subscribe((value) => seen.push(value));
  seen.length = 0; // drop the replayed value
  return seen;
}

const commandsSent = () =>
  host.calls
    .filter((c) => c.name !== 'check_caffeinate_status')
    .map((c) => ({ name: c.name, args: c.args }));

describe('status', () => {
  it('holds the idle record until the host answers, then the host record', async () => {
    awake.runSince(null);
    const release = awake.hold('check_caffeinate_status');
    service = new CaffeinateService({ value: settings });
    expect(service.status.value).toEqual(IDLE);
    expect(service.running.value).toBe(false);
    release();
    await settle();
    expect(service.status.value).toEqual({
      running: true,
      pid: 4242,
      duration: null,
      starttime: 'Fri, 1 Mar 2024 10:00:00 +0000',
      error: null,
    });
    expect(service.running.value).toBe(true);
  });

  it('a host event during the first query causes no second query; a later one reloads', async () => {
    const release = awake.hold('check_caffeinate_status');
    service = new CaffeinateService({ value: settings });
    host.emit('caffeinate-running', 4242);
    host.emit('caffeinate-stopped', null);
    await settle();
    expect(host.callsTo('check_caffeinate_status')).toHaveLength(1);

    release();
    await settle();
    awake.runSince(600);
    host.emit('caffeinate-running', 4242);
    await settle();
    expect(host.callsTo('check_caffeinate_status')).toHaveLength(2);
    expect(service.status.value.running).toBe(true);
    expect(service.status.value.duration).toBe(600);
  });

  it.each([
    [
      'a host text',
      () => Promise.reject(new Rejection('status unavailable')),
      'status unavailable',
    ],
    [
      'a host error object',
      () => Promise.reject(new Rejection({ AssertionCreationFailed: { code: -536870212 } })),
      '{"AssertionCreationFailed":{"code":-536870212}}',
    ],
    ['a broken bridge', () => Promise.reject(new Error('bridge down')), 'bridge down'],
  ])(
    'a failed query (%s) gives the not-running record with the message',
    async (_, answer, message) => {
      const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
      host.handle('check_caffeinate_status', answer);
      await createService();
      expect(service!.status.value).toEqual({ ...IDLE, error: message });
      expect(errors).toHaveBeenCalledWith('Error fetching caffeinate status:', expect.anything());
    },
  );
});

describe('start and stop', () => {
  it('start without a limit sends duration 0 with the current keepDisplayOn, and counts nothing down', async () => {
    const caffeinate = await createService();
    settings.value = { ...settings.value, keepDisplayOn: false };
    const seen = record(caffeinate);

    const answer = await caffeinate.start();
    await vi.advanceTimersByTimeAsync(3000);

    expect(commandsSent()).toEqual([
      { name: 'start_caffeinate', args: { duration: 0, keepDisplayOn: false } },
    ]);
    const starttime = formatRfc2822(Date.now() - 3000);
    expect(answer).toEqual({ running: true, pid: 4242, duration: 0, starttime, error: null });
    expect(caffeinate.status.value).toBe(answer);
    expect(seen).toEqual([null]);
  });

  it('start(600) during an indefinite run replaces it in one call, without a stop first', async () => {
    awake.runSince(0);
    const caffeinate = await createService();

    const answer = await caffeinate.start({ timeout: 600 });
    await settle();
    expect(commandsSent()).toEqual([
      { name: 'start_caffeinate', args: { duration: 600, keepDisplayOn: true, replace: true } },
    ]);
    expect(answer.duration).toBe(600);
    expect(caffeinate.status.value).toEqual(answer);
  });

  it('a refused start during a run leaves that run, its countdown and its record as they were', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const caffeinate = await createService();
    const first = await caffeinate.start({ timeout: 7200 });
    host.refuseOnce('start_caffeinate', () => true, {
      AssertionCreationFailed: { code: 0xe00002c2 },
    });

    await expect(caffeinate.start({ timeout: 60 })).rejects.toThrow();
    await vi.advanceTimersByTimeAsync(1000);
    expect(caffeinate.status.value).toEqual(first);
    expect(caffeinate.running.value).toBe(true);
    expect(await caffeinate.getRemaining()).toBe(7199);
    expect(host.callsTo('stop_caffeinate')).toHaveLength(0);
  });

  it("the start's answer wins over a reload that was still outstanding", async () => {
    awake.runSince(0);
    const caffeinate = await createService();
    const releaseCheck = awake.hold('check_caffeinate_status');
    host.emit('caffeinate-running', 4242);
    await settle();
    const staleQueries = host.callsTo('check_caffeinate_status').length;

    const answer = await caffeinate.start({ timeout: 60 });
    releaseCheck(); // answers for the state after the start, but was asked for before
    await settle();
    expect(host.callsTo('check_caffeinate_status')).toHaveLength(staleQueries); // start's reload was ignored
    expect(caffeinate.status.value).toBe(answer);
  });

  it('a refused start fails the caller and keeps the status', async () => {
    const caffeinate = await createService();
    const before = caffeinate.status.value;
    host.handle('start_caffeinate', () => {
      throw new Rejection({ AssertionCreationFailed: { code: -536870201 } });
    });
    await expect(caffeinate.start({ timeout: 60 })).rejects.toEqual(
      hostError('{"AssertionCreationFailed":{"code":-536870201}}', 'AssertionCreationFailed', {
        code: -536870201,
      }),
    );
    expect(caffeinate.status.value).toBe(before);
  });

  it('stop stores the idle record; a refused stop keeps the running one', async () => {
    const caffeinate = await createService();
    const running = await caffeinate.start({ timeout: 60 });

    awake.running = false; // ended elsewhere; the host refuses the stop
    await expect(caffeinate.stop()).rejects.toEqual(hostError('NotRunning', 'NotRunning'));
    expect(caffeinate.status.value).toBe(running);

    awake.runSince(60);
    await caffeinate.stop();
    expect(caffeinate.status.value).toEqual(IDLE);
    expect(caffeinate.running.value).toBe(false);
  });
});

describe('countdown', () => {
  it.each([
    ['starting now', 0, [5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0, -1]],
    ['that began a second earlier', 1, [4, 3, 3, 2, 2, 1, 1, 0, 0, -1]],
  ])(
    'a 5 s run %s: the time left at once, then each tick down to -1, stopped at the first -1',
    async (_, age, expected) => {
      const caffeinate = await createService();
      const seen = record(caffeinate);
      awake.runSince(5, age);
      const starttime = formatRfc2822(awake.startedAt);
      caffeinate.status.set({ running: true, pid: 4242, duration: 5, starttime, error: null });
      await settle();

      await vi.advanceTimersByTimeAsync(0);
      const first = 5 - age;
      expect(seen).toEqual([first]);

      await vi.advanceTimersByTimeAsync(500 * expected.length);
      await settle();
      expect(seen).toEqual([first, ...expected, null]);
      expect(host.callsTo('stop_caffeinate')).toHaveLength(1);
      expect(caffeinate.running.value).toBe(false);

      await vi.advanceTimersByTimeAsync(5000);
      expect(seen).toEqual([first, ...expected, null]);
    },
  );

  it('every stored record restarts the countdown, even an equal one', async () => {
    const caffeinate = await createService();
    const started = await caffeinate.start({ timeout: 100 });
    const seen = record(caffeinate);
    await vi.advanceTimersByTimeAsync(400);
    expect(seen).toEqual([100]); // shown at once
    caffeinate.status.set({ ...started });
    await settle();
    await vi.advanceTimersByTimeAsync(400);
    expect(seen).toEqual([100, 100]); // at once again; the first timer was abandoned before its tick
    await vi.advanceTimersByTimeAsync(100);
    expect(seen).toEqual([100, 100, 100]);
  });

  it('sends one stop while the first is still outstanding', async () => {
    const caffeinate = await createService();
    await caffeinate.start({ timeout: 1 });
    const releaseStop = awake.hold('stop_caffeinate');
    await vi.advanceTimersByTimeAsync(3000);
    expect(host.callsTo('stop_caffeinate')).toHaveLength(1);
    releaseStop();
    await settle();
    expect(caffeinate.running.value).toBe(false);
  });

  it('an unreadable starttime logs on every tick, emits null and never stops the run', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const caffeinate = await createService();
    const seen = record(caffeinate);
    caffeinate.status.set({
      running: true,
      pid: 1,
      duration: 2,
      starttime: '2024-03-01 10:00',
      error: null,
    });
    await settle();
    await vi.advanceTimersByTimeAsync(5000);
    // At once, then every 500 ms.
    expect(seen).toEqual(Array(11).fill(null));
    expect(errors).toHaveBeenCalledTimes(11);
    expect(errors).toHaveBeenCalledWith('Invalid starttime', '2024-03-01 10:00');
    expect(host.callsTo('stop_caffeinate')).toHaveLength(0);
  });
});

describe('restart', () => {
  it('sends nothing when nothing runs', async () => {
    const caffeinate = await createService();
    const before = host.calls.length;
    await caffeinate.restart();
    expect(host.calls).toHaveLength(before);
  });

  it.each([
    ['an indefinite run', 0, 0, 0],
    ['a timed run 0.1 s after its start, before the countdown ticked', 200, 100, 200],
    ['a timed run with 125 s left', 200, 75_000, 125],
  ])(
    'during %s starts a run of the time left, with current settings',
    async (_, timeout, elapsedMs, expected) => {
      const caffeinate = await createService();
      await caffeinate.start({ timeout });
      await vi.advanceTimersByTimeAsync(elapsedMs);
      settings.value = { ...settings.value, keepDisplayOn: false };
      host.calls.length = 0;

      await caffeinate.restart();
      expect(commandsSent()).toEqual([
        {
          name: 'start_caffeinate',
          args: { duration: expected, keepDisplayOn: false, replace: true },
        },
      ]);
      expect(caffeinate.status.value.starttime).toBe(formatRfc2822(Date.now()));
      expect(caffeinate.status.value.duration).toBe(expected);
    },
  );

  it('during a timed run with exactly 0 s left ends the run instead of starting one without end', async () => {
    const caffeinate = await createService();
    await caffeinate.start({ timeout: 5 });
    await vi.advanceTimersByTimeAsync(5_000);
    host.calls.length = 0;

    await caffeinate.restart();
    expect(commandsSent()).toEqual([{ name: 'stop_caffeinate', args: {} }]);
    expect(awake.running).toBe(false);
    expect(caffeinate.running.value).toBe(false);
  });

  it('in the half-second after the time ran out, the run ends and no new run starts', async () => {
    const caffeinate = await createService();
    await caffeinate.start({ timeout: 5 });
    const releaseStop = awake.hold('stop_caffeinate'); // the auto-stop of that tick is still on its way
    await vi.advanceTimersByTimeAsync(6000);
    await expect(caffeinate.getRemaining()).resolves.toBe(-1);
    host.calls.length = 0;

    const restarted = caffeinate.restart();
    releaseStop();
    await expect(restarted).rejects.toEqual(hostError('NotRunning', 'NotRunning'));
    await settle();
    expect(host.callsTo('start_caffeinate')).toHaveLength(0);
    expect(awake.running).toBe(false);
    expect(caffeinate.running.value).toBe(false);
  });
});
