import { awake, onAwakeChanged } from '../../host/awake';
import { errorMessage } from '../../host/host-error';
import {
  LoadedValue,
  ReplayStream,
  batch,
  derived,
  reactive,
  reaction,
  untracked,
  type ReadonlyReactive,
  type Stream,
} from '../reactive';
import type { Settings } from '../../shared/settings';
import { failureText } from './awake-failure';
import { fromHost, idleStatus, secondsLeft, type AwakeStatus } from '../../shared/awake-status';
import { parseRfc2822 } from '../../shared/rfc2822';
import type { StartOutcomes } from './start-failure-notice';

const TICK_MS = 500;

export interface StartOptions {
  /** Whole seconds; 0, the default, means no limit. */
  readonly timeout?: number;
  /** An automatic start that is tried again until it works; its failure is announced once. */
  readonly retry?: boolean;
  /** Keeps the display on for this run only; absent means the setting. */
  readonly keepDisplayOn?: boolean;
}

/** How a run ended: `time` when its countdown ran out, `stopped` for every other stop. */
export type RunEndCause = 'time' | 'stopped';

export interface RunEnding {
  readonly cause: RunEndCause;
  /** The record of the run that ended. */
  readonly run: AwakeStatus;
}

/** Where the service reads the settings at the moment of each start. */
export interface SettingsSource {
  readonly value: ReadonlyReactive<Settings>;
}

/**
 * The UI's single owner of the awake state: every start and stop goes through it. It keeps the
 * host's last report in `status`, counts a timed run down in `remaining$` and ends the run itself
 * once the countdown falls below zero.
 */
export class CaffeinateService {
  /** The host's last report; the idle record until the first answer arrives. */
  readonly status: LoadedValue<AwakeStatus>;
  readonly running: ReadonlyReactive<boolean>;
  /** Whether the current run keeps the display on; the setting when nothing runs. */
  readonly display: ReadonlyReactive<boolean>;
  /** Seconds left of a timed run (negative once overdue), or null when no countdown applies. */
  readonly remaining$: Stream<number | null>;
  private readonly remaining = new ReplayStream<number | null>();
  private readonly teardown: Array<() => void> = [];
  private autoStopping = false;
  /** The display choice of the run this service started; null for a run found running. */
  private readonly runDisplay = reactive<boolean | null>(null);
  private readonly endListeners = new Set<(ending: RunEnding) => void>();
  private lastRecord: AwakeStatus | null = null;
  private lastAnnounced: string | null = null;

  /** `outcomes` hears of every start, so that failures reach the person. */
  constructor(
    private readonly settings: SettingsSource,
    private readonly outcomes?: StartOutcomes,
  ) {
    this.remaining$ = this.remaining;
    const reload = () => {
      this.status.reload();
    };
    this.teardown.push(onAwakeChanged(reload));
    this.status = new LoadedValue(idleStatus(), () => this.refresh());
    this.running = derived(() => this.status.value.running);
    this.display = derived(() => {
      const setting = this.settings.value.value.keepDisplayOn;
      return this.running.value ? (this.runDisplay.value ?? setting) : setting;
    });
    this.teardown.push(
      reaction(() => {
        const record = this.status.value;
        return untracked(() => {
          this.noticeEndByTime(record);
          return this.countDown(record);
        });
      }),
      this.remaining.subscribe((seconds) => this.autoStop(seconds)),
    );
  }

  /**
   * Starts a run, in place of one in progress: the host takes the new run's holds before it gives
   * back the old run's, and a refused start leaves the old run as it was. Resolves with the host's
   * record.
   */
  async start(options: StartOptions = {}): Promise<AwakeStatus> {
    try {
      const record = await this.startRun(options.timeout ?? 0, options.keepDisplayOn);
      this.outcomes?.succeeded();
      return record;
    } catch (error) {
      this.outcomes?.failed(error, { retry: options.retry === true });
      throw error;
    }
  }

  private async startRun(duration: number, display: boolean | undefined): Promise<AwakeStatus> {
    const keepDisplayOn = display ?? this.settings.value.peek().keepDisplayOn;
    const answer = await awake.start(duration, keepDisplayOn, this.running.peek());
    const record = fromHost(answer);
    batch(() => {
      this.runDisplay.value = keepDisplayOn;
      this.status.set(record);
    });
    return record;
  }

  async stop(): Promise<void> {
    await this.stopRun('stopped');
  }

  /** Hears of every run this service ends, and why; returns what ends the subscription. */
  onRunEnded(listener: (ending: RunEnding) => void): () => void {
    this.endListeners.add(listener);
    return () => this.endListeners.delete(listener);
  }

  private async stopRun(cause: RunEndCause): Promise<void> {
    const run = this.status.peek();
    await awake.stop();
    batch(() => {
      this.runDisplay.value = null;
      this.status.set(idleStatus());
    });
    this.announceEnd(cause, run);
  }

  // The host ends a timed run itself at its time, which the countdown would only notice a tick
  // later: a record that stops running once its time is up ended by its time.
  private noticeEndByTime(record: AwakeStatus): void {
    const before = this.lastRecord;
    this.lastRecord = record;
    if (!before?.running || record.running) return;
    const left = secondsLeft(before, Date.now());
    if (left !== null && left <= 0) this.announceEnd('time', before);
  }

  // Each run is announced once, whichever of the host's end and the countdown's stop comes first.
  private announceEnd(cause: RunEndCause, run: AwakeStatus): void {
    if (!run.running || this.lastAnnounced === runKey(run)) return;
    this.lastAnnounced = runKey(run);
    for (const listener of [...this.endListeners]) {
      try {
        listener({ cause, run });
      } catch (error) {
        console.error('A run end listener failed:', error);
      }
    }
  }

  /** The host's current record; a failed query gives the not-running record with `error` set. */
  async refresh(): Promise<AwakeStatus> {
    try {
      return fromHost(await awake.status());
    } catch (error) {
      console.error('Error fetching caffeinate status:', error);
      return idleStatus(errorMessage(error));
    }
  }

  /**
   * Starts the active run again with the time it has left, so that changed settings apply. The
   * time left comes from the record itself, never from the countdown, which may not have ticked
   * yet; a timed run with nothing left ends instead of starting again without limit.
   */
  async restart(): Promise<void> {
    if (!this.running.peek()) return;
    const left = secondsLeft(this.status.peek(), Date.now());
    if (left === null) await this.start();
    else if (left > 0) await this.start({ timeout: left });
    else await this.stop();
  }

  /** The latest remaining time, or the next one if none has been produced yet. */
  getRemaining(): Promise<number | null> {
    return this.remaining.latest();
  }

  dispose(): void {
    for (const end of this.teardown.splice(0)) end();
    this.endListeners.clear();
  }

  private countDown(record: AwakeStatus): (() => void) | undefined {
    const { duration, starttime } = record;
    if (duration === null || !(duration > 0) || starttime === null) {
      this.remaining.emit(null);
      return undefined;
    }
    const tick = () => {
      const start = parseRfc2822(starttime);
      if (Number.isNaN(start)) {
        console.error('Invalid starttime', starttime);
        this.remaining.emit(null);
        return;
      }
      const elapsed = Math.trunc((Date.now() - start) / 1000);
      this.remaining.emit(duration - elapsed);
    };
    // The time left shows as soon as the run is known, not a tick later; outside the reaction
    // that follows the record.
    const first = setTimeout(tick, 0);
    const timer = setInterval(tick, TICK_MS);
    return () => {
      clearTimeout(first);
      clearInterval(timer);
    };
  }

  // One stop at a time: while one is outstanding, the next overdue ticks add none.
  private autoStop(seconds: number | null): void {
    if (seconds === null || seconds >= 0 || !this.running.peek() || this.autoStopping) return;
    this.autoStopping = true;
    this.stopRun('time')
      .catch((error: unknown) => console.error(`Failed to stop caffeinate: ${failureText(error)}`))
      .finally(() => {
        this.autoStopping = false;
      });
  }
}

// Which run a record belongs to: a run started again has another start or duration.
function runKey(run: AwakeStatus): string {
  return `${run.pid}|${run.starttime}|${run.duration}`;
}
