import { notice, onNoticeAction, type PickedNoticeAction } from '../../host/notice';
import type { Translator } from '../../i18n/translator';
import { failureText } from '../caffeinate/awake-failure';
import { secondsLeft, type AwakeStatus } from '../../shared/awake-status';
import type { CaffeinateService, RunEnding } from '../caffeinate/caffeinate-service';
import { parseRfc2822 } from '../../shared/rfc2822';
import { reaction, untracked, type ReadonlyReactive } from '../reactive';
import type { Settings } from '../../shared/settings';

/** The warning comes this many seconds before the end of a run... */
export const WARNING_LEAD_SECONDS = 5 * 60;
/** ...that is longer than this. */
export const WARNED_RUN_SECONDS = 15 * 60;
/** What the warning's action adds to the time left. */
export const EXTENSION_SECONDS = 60 * 60;
export const EXTEND_ACTION = 'extend';
// Starting again for a changed setting moves the start to the host's current second: an end
// moment this close counts as the same one.
const SAME_END_MS = 2000;

export interface RunEndNoticesDependencies {
  readonly settings: { readonly value: ReadonlyReactive<Settings> };
  readonly caffeinate: CaffeinateService;
  readonly locale: { readonly translator: Translator };
}

/** The warning shown for one run, identified by the moment that run ends. */
interface Warning {
  readonly endsAt: number;
  /** The notice's number once the host has answered. */
  id: number | null;
  withdrawn: boolean;
}

/**
 * Tells the person, if the setting asks for it, when a timed run ends by its time, and warns
 * shortly before a long one ends, offering an hour more. The warning goes away when its run
 * stops or is extended.
 */
export class RunEndNotices {
  /** The end moment of the latest run long enough to be warned about. */
  private longRunEndsAt: number | null = null;
  private warning: Warning | null = null;
  private readonly teardown: Array<() => void> = [];

  constructor(private readonly deps: RunEndNoticesDependencies) {
    const { caffeinate } = deps;
    this.teardown.push(
      reaction(() => {
        const record = caffeinate.status.value;
        untracked(() => this.followRun(record));
      }),
      caffeinate.remaining$.subscribe((seconds) => this.onTick(seconds)),
      caffeinate.onRunEnded((ending) => this.onRunEnded(ending)),
      onNoticeAction((picked) => this.onAction(picked)),
    );
  }

  dispose(): void {
    for (const end of this.teardown.splice(0)) end();
  }

  private get t(): Translator {
    return this.deps.locale.translator;
  }

  private notifying(): boolean {
    return this.deps.settings.value.peek().notifyWhenRunEnds;
  }

  // A run that replaces the warned one (an extension, another duration) takes its warning away;
  // the same run started again for a changed setting keeps it.
  private followRun(record: AwakeStatus): void {
    if (!record.running) return;
    const endsAt = runEndsAt(record);
    if (endsAt !== null && record.duration !== null && record.duration > WARNED_RUN_SECONDS)
      this.longRunEndsAt = endsAt;
    if (this.warning && !sameEnd(this.warning.endsAt, endsAt)) this.withdrawWarning();
  }

  private onTick(seconds: number | null): void {
    if (seconds === null || seconds <= 0 || seconds > WARNING_LEAD_SECONDS) return;
    const record = this.deps.caffeinate.status.peek();
    const endsAt = runEndsAt(record);
    if (!record.running || endsAt === null || !this.notifying()) return;
    if (!sameEnd(this.longRunEndsAt, endsAt) || sameEnd(this.warning?.endsAt ?? null, endsAt))
      return;
    void this.showWarning(endsAt, seconds);
  }

  private async showWarning(endsAt: number, seconds: number): Promise<void> {
    const warning: Warning = { endsAt, id: null, withdrawn: false };
    this.withdrawWarning();
    this.warning = warning;
    const minutes = Math.ceil(seconds / 60);
    try {
      warning.id = await notice.show(
        this.t.translate('notice.runEnding.title', { value: minutes }),
        this.t.translate('notice.runEnding.body'),
        [{ id: EXTEND_ACTION, label: this.t.translate('notice.runEnding.extend') }],
      );
    } catch (error) {
      console.error(`Failed to show a notice: ${failureText(error)}`);
      return;
    }
    // Withdrawn before the host told its number.
    if (warning.withdrawn) this.close(warning.id);
  }

  private withdrawWarning(): void {
    const warning = this.warning;
    if (!warning) return;
    this.warning = null;
    warning.withdrawn = true;
    if (warning.id !== null) this.close(warning.id);
  }

  private close(id: number): void {
    notice
      .close(id)
      .catch((error: unknown) =>
        console.error(`Failed to withdraw a notice: ${failureText(error)}`),
      );
  }

  private onRunEnded({ cause, run }: RunEnding): void {
    this.withdrawWarning();
    if (cause !== 'time' || !this.notifying()) return;
    // Only a run with a limit can end by its time; this guards against a record without one.
    if (run.duration === null || !(run.duration > 0)) return;
    notice
      .show(this.t.translate('notice.runEnded.title'), this.t.translate('notice.runEnded.body'))
      .catch((error: unknown) => console.error(`Failed to show a notice: ${failureText(error)}`));
  }

  private onAction({ id, action }: PickedNoticeAction): void {
    const warning = this.warning;
    if (action !== EXTEND_ACTION || !warning || warning.id !== id) return;
    this.withdrawWarning();
    const { caffeinate } = this.deps;
    const record = caffeinate.status.peek();
    // The warned run has ended or was replaced meanwhile: nothing to extend.
    if (!record.running || !sameEnd(warning.endsAt, runEndsAt(record))) return;
    const left = Math.max(0, secondsLeft(record, Date.now()) ?? 0);
    caffeinate
      .start({ timeout: left + EXTENSION_SECONDS, keepDisplayOn: caffeinate.display.peek() })
      .catch((error: unknown) => console.error(`Failed to extend the run: ${failureText(error)}`));
  }
}

/** The moment a timed run ends, in Unix milliseconds; null for a run without end. */
export function runEndsAt(record: AwakeStatus): number | null {
  const { duration, starttime } = record;
  if (!record.running || duration === null || !(duration > 0) || starttime === null) return null;
  const start = parseRfc2822(starttime);
  return Number.isNaN(start) ? null : start + duration * 1000;
}

function sameEnd(a: number | null, b: number | null): boolean {
  return a !== null && b !== null && Math.abs(a - b) <= SAME_END_MS;
}
