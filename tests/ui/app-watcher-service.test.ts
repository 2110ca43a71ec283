import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../ui/host/transport/calls';
import type { JsonValue } from '../../ui/host/store';
import { AppWatcherService } from '../../ui/controller/app-watcher/app-watcher-service';
import { CaffeinateService } from '../../ui/controller/caffeinate/caffeinate-service';
import { SettingsStore } from '../../ui/controller/settings/settings-store';
import { FakeHost, Rejection } from './fakes/fake-host';
import { deferred, type Deferred } from './support/deferred';
import { FakeAwakeState } from './support/fake-awake-state';
import { FakeKeyValueStore } from './support/fake-key-value-store';
import { installFakeHost, settle } from './support/host-setup';

const SAFARI = '/Applications/Safari.app';
const XCODE = '/Applications/Xcode.app';

let host: FakeHost;
/** Paths the fake system reports as running. */
let runningApps: Set<string>;
/** When set, each check waits for a test-held answer instead of answering at once. */
let heldChecks: Array<Deferred<boolean>> | undefined;
let settings: SettingsStore;
let caffeinate: CaffeinateService;
let watcher: AppWatcherService;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  new FakeAwakeState(host);
  runningApps = new Set();
  heldChecks = undefined;
  host.handle('are_apps_running', (args) => {
    if (heldChecks) {
      const answer = deferred<boolean>();
      heldChecks.push(answer);
      return answer.promise;
    }
    return (args['apps'] as string[]).some((path) => runningApps.has(path));
  });
});

afterEach(() => {
  watcher.dispose();
  caffeinate.dispose();
  settings.dispose();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function startUp(file?: Record<string, JsonValue>): Promise<void> {
  new FakeKeyValueStore(host, file);
  settings = new SettingsStore();
  caffeinate = new CaffeinateService(settings);
  watcher = new AppWatcherService(settings, caffeinate);
  await settings.ready;
  await settle();
}

const checks = () => host.callsTo('are_apps_running');
const count = (name: string) => host.callsTo(name).length;

describe('AppWatcherService', () => {
  it('exposes the list, whether it watches, and the count; other settings leave apps alone', async () => {
    await startUp({ appsToWatch: [SAFARI, XCODE] });
    const apps = watcher.apps.value;
    expect(apps).toEqual([SAFARI, XCODE]);
    expect(watcher.isWatching.value).toBe(true);
    expect(watcher.count.value).toBe(2);

    settings.update({ keepDisplayOn: false });
    await settle();
    expect(watcher.apps.value).toBe(apps);
    expect(checks()).toHaveLength(1); // no restart of the checks

    watcher.unmonitor();
    await settle();
    expect(watcher.isWatching.value).toBe(false);
    expect(watcher.count.value).toBe(0);
  });

  it('starts polling with an immediate check once the stored list is loaded', async () => {
    runningApps.add(SAFARI);
    await startUp({ appsToWatch: [SAFARI] });
    expect(checks()).toEqual([{ name: 'are_apps_running', args: { apps: [SAFARI] } }]);
    expect(host.callsTo('start_caffeinate')).toEqual([
      { name: 'start_caffeinate', args: { duration: 0, keepDisplayOn: true } },
    ]);
  });

  it('starts once, checks every 2500 ms, stops when the app quits, keeps the list', async () => {
    await startUp();
    runningApps.add(SAFARI);
    watcher.watch([SAFARI]);
    await settle();
    expect(checks()).toHaveLength(1);
    expect(count('start_caffeinate')).toBe(1);

    await vi.advanceTimersByTimeAsync(2499);
    expect(checks()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(2500);
    expect(checks()).toHaveLength(3);
    expect(count('start_caffeinate')).toBe(1);
    expect(caffeinate.running.value).toBe(true);

    runningApps.clear();
    await vi.advanceTimersByTimeAsync(2500);
    expect(count('stop_caffeinate')).toBe(1);
    expect(caffeinate.running.value).toBe(false);
    expect(watcher.count.value).toBe(1);
  });

  it('setting the same list again checks at once and starts the run again', async () => {
    await startUp();
    watcher.watch([SAFARI]);
    await settle();
    expect(checks()).toHaveLength(1);
    expect(caffeinate.running.value).toBe(false);

    vi.advanceTimersByTime(1000);
    runningApps.add(SAFARI);
    watcher.watch([SAFARI]);
    await settle();
    expect(checks()).toHaveLength(2);
    expect(count('start_caffeinate')).toBe(1);

    // The new list's timer counts from the new check.
    await vi.advanceTimersByTimeAsync(2499);
    expect(checks()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(checks()).toHaveLength(3);
  });

  it('drives the state back on every check, whoever changed it', async () => {
    await startUp();
    runningApps.add(SAFARI);
    watcher.watch([SAFARI]);
    await settle();

    await caffeinate.stop(); // stopped by other means while the app runs
    await vi.advanceTimersByTimeAsync(2500);
    expect(caffeinate.running.value).toBe(true);
    expect(count('start_caffeinate')).toBe(2);

    runningApps.clear();
    await vi.advanceTimersByTimeAsync(2500);
    await caffeinate.start({ timeout: 1800 }); // started by other means while none runs
    await vi.advanceTimersByTimeAsync(2500);
    expect(caffeinate.running.value).toBe(false);
  });

  it.each([
    ['no stored list', undefined],
    ['an empty stored list', { appsToWatch: [] }],
  ])('leaves a run alone when the page starts during it with %s', async (_, file) => {
    // The page loaded again while the host kept a run going.
    await invoke('start_caffeinate', { duration: 0, keepDisplayOn: true });
    await startUp(file);
    caffeinate.status.reload();
    await vi.advanceTimersByTimeAsync(5000);
    expect(caffeinate.running.value).toBe(true);
    expect(count('stop_caffeinate')).toBe(0);
  });

  it('unmonitor clears the list, stops the run and sends no further checks', async () => {
    await startUp();
    runningApps.add(SAFARI);
    watcher.watch([SAFARI]);
    await settle();
    expect(caffeinate.running.value).toBe(true);

    watcher.unmonitor();
    await settle();
    expect(settings.value.value.appsToWatch).toEqual([]);
    expect(caffeinate.running.value).toBe(false);
    const sent = checks().length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(checks()).toHaveLength(sent);
  });

  it('a list of apps that are not running stops a timed run at the first check', async () => {
    await startUp();
    await caffeinate.start({ timeout: 1800 });
    watcher.watch([XCODE]);
    await settle();
    expect(checks()).toHaveLength(1);
    expect(caffeinate.running.value).toBe(false);
  });

  it('removing the last watched app with cleanup stops the run', async () => {
    runningApps.add(XCODE);
    await startUp({ appsToWatch: [XCODE] });
    expect(caffeinate.running.value).toBe(true);
    settings.cleanupUninstalledApps([SAFARI]);
    await settle();
    expect(watcher.isWatching.value).toBe(false);
    expect(caffeinate.running.value).toBe(false);
  });

  it('acts only on the latest answer for the latest list', async () => {
    await startUp();
    heldChecks = [];
    watcher.watch([SAFARI]);
    await settle();
    await vi.advanceTimersByTimeAsync(2500); // a second check while the first is unanswered
    watcher.watch([XCODE]); // and a new list
    await settle();
    expect(heldChecks).toHaveLength(3);

    heldChecks[0].resolve(true);
    heldChecks[1].resolve(true);
    await settle();
    expect(count('start_caffeinate')).toBe(0);

    heldChecks[2].resolve(true);
    await settle();
    expect(count('start_caffeinate')).toBe(1);
  });

  it('an answer that comes after a newer check of the same list is ignored', async () => {
    await startUp();
    heldChecks = [];
    watcher.watch([SAFARI]);
    await settle();
    await vi.advanceTimersByTimeAsync(2500);
    heldChecks[1].resolve(false);
    heldChecks[0].resolve(true); // older, arrives last
    await settle();
    expect(count('start_caffeinate')).toBe(0);
  });

  it('skips a failed check and goes on polling', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await startUp();
    await caffeinate.start();
    host.handle('are_apps_running', () => {
      throw new Rejection('invalid args `apps` for command `are_apps_running`');
    });
    watcher.watch([SAFARI]);
    await settle();
    expect(caffeinate.running.value).toBe(true); // the failure is not taken as "none running"
    expect(errors).toHaveBeenCalledTimes(1);

    host.handle('are_apps_running', (args) =>
      (args['apps'] as string[]).some((p) => runningApps.has(p)),
    );
    await vi.advanceTimersByTimeAsync(2500);
    expect(checks()).toHaveLength(2);
    expect(caffeinate.running.value).toBe(false); // the next check answered: none running
  });

  it('a failed start is tried again at the next check', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await startUp();
    runningApps.add(SAFARI);
    host.handle('start_caffeinate', () => {
      throw new Rejection({ AssertionCreationFailed: { code: -536870201 } });
    });
    watcher.watch([SAFARI]);
    await settle();
    expect(caffeinate.running.value).toBe(false);
    // One readable line, with the host's code as it is known.
    expect(errors).toHaveBeenCalledWith(
      'Failed to start caffeinate: AssertionCreationFailed (code 0xe00002c7)',
    );

    new FakeAwakeState(host); // the host accepts starts again
    await vi.advanceTimersByTimeAsync(2500);
    expect(caffeinate.running.value).toBe(true);
  });
});
