import { apps as hostApps } from '../../host/apps';
import { failureText } from '../caffeinate/awake-failure';
import { derived, reaction, untracked, type Dispose, type ReadonlyReactive } from '../reactive';
import type { SettingsStore } from '../settings/settings-store';

const CHECK_INTERVAL_MS = 2500;

/** The part of the awake state controller that the watcher drives. */
export interface AwakeControl {
  readonly running: ReadonlyReactive<boolean>;
  /** `retry`: the watcher tries again at every check, so a failure is announced once. */
  start(options?: { readonly retry?: boolean }): Promise<unknown>;
  stop(): Promise<void>;
}

/**
 * `control` with its starts held back while `heldBack` holds. Should `heldBack` turn true while a
 * start is on its way, `startedAnyway` ends what that start began.
 */
export function holdBackStarts(
  control: AwakeControl,
  heldBack: ReadonlyReactive<boolean>,
  startedAnyway: () => Promise<void>,
): AwakeControl {
  return {
    running: control.running,
    start: async (options) => {
      if (heldBack.peek()) return;
      await control.start(options);
      if (heldBack.peek()) await startedAnyway();
    },
    stop: () => control.stop(),
  };
}

/**
 * Keeps the awake state on exactly while one of the watched applications runs. The watch list
 * lives in the settings; every new list restarts the checks with an immediate one.
 */
export class AppWatcherService {
  /** The watched application paths; changes only when the list itself is replaced. */
  readonly apps: ReadonlyReactive<readonly string[]>;
  readonly isWatching: ReadonlyReactive<boolean>;
  readonly count: ReadonlyReactive<number>;
  private readonly stopWatching: Dispose;

  constructor(
    private readonly settings: SettingsStore,
    private readonly awake: AwakeControl,
  ) {
    this.apps = derived(() => settings.value.value.appsToWatch);
    this.isWatching = derived(() => this.apps.value.length > 0);
    this.count = derived(() => this.apps.value.length);
    // Only a list that becomes empty ends a run: an empty list replacing an empty one (the stored
    // settings loading over the defaults, also when the page starts again during a run) does not.
    let watchedBefore = false;
    this.stopWatching = reaction(() => {
      const apps = this.apps.value;
      const endsWatching = watchedBefore;
      watchedBefore = apps.length > 0;
      return untracked(() => this.watchList(apps, endsWatching));
    });
  }

  /** Replaces the watch list; the same contents again still cause an immediate check. */
  watch(paths: readonly string[]): void {
    this.settings.update({ appsToWatch: [...paths] });
  }

  unmonitor(): void {
    this.watch([]);
  }

  dispose(): void {
    this.stopWatching();
  }

  // Returns what abandons this list: its timer stops and answers still on the way are ignored.
  private watchList(apps: readonly string[], endsWatching: boolean): (() => void) | undefined {
    let abandoned = false;
    if (apps.length === 0) {
      if (!endsWatching) return undefined;
      const timer = setTimeout(() => this.apply(false), 0);
      return () => clearTimeout(timer);
    }
    let latestCheck = 0;
    const check = () => {
      const thisCheck = ++latestCheck;
      hostApps.anyRunning(apps).then(
        (anyRunning) => {
          if (!abandoned && thisCheck === latestCheck) this.apply(anyRunning === true);
        },
        (error: unknown) => {
          // Nothing is known about the apps; leave the awake state alone until the next check.
          if (!abandoned && thisCheck === latestCheck)
            console.error('Error checking watched apps:', error);
        },
      );
    };
    check();
    const timer = setInterval(check, CHECK_INTERVAL_MS);
    return () => {
      abandoned = true;
      clearInterval(timer);
    };
  }

  // Applied to every outcome, not only to changes, so the state is driven back at each check.
  private apply(anyRunning: boolean): void {
    const running = this.awake.running.peek();
    if (anyRunning && !running) {
      this.awake
        .start({ retry: true })
        .catch((error: unknown) =>
          console.error(`Failed to start caffeinate: ${failureText(error)}`),
        );
    } else if (!anyRunning && running) {
      this.awake
        .stop()
        .catch((error: unknown) =>
          console.error(`Failed to stop caffeinate: ${failureText(error)}`),
        );
    }
  }
}
