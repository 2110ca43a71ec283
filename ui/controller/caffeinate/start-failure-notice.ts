import type { Unlisten } from '../../host/events';
import { notice, onNoticeUndelivered, type UndeliveredNotice } from '../../host/notice';
import type { Translator } from '../../i18n/translator';
import { reactive, type ReadonlyReactive } from '../reactive';
import { failureText, startFailureReason, type FailureReason } from './awake-failure';

/**
 * How long a notice waits for the system language; a notice about a start at login would
 * otherwise go out in English before the locale is known.
 */
export const NOTICE_LOCALE_WAIT_MS = 3000;

export interface NoticeLocale {
  readonly translator: Translator;
  waitForLocale(): Promise<string>;
}

/** How the awake state controller reports the outcome of each start. */
export interface StartOutcomes {
  /** `retry`: an automatic start that is tried again and again, announced once per reason. */
  failed(error: unknown, options?: { readonly retry?: boolean }): void;
  succeeded(): void;
}

/** One announced failure and the desktop's number for its notice, once known. */
interface Announcement {
  readonly reason: FailureReason;
  id: number | null;
}

/**
 * Tells the person why a start of the awake state failed: as a desktop notification, or where
 * the desktop shows none, through `unshown`, which the tray icon's tooltip shows until a start
 * succeeds. An automatic retry that fails for the reason already announced stays quiet.
 */
export class StartFailureNotice implements StartOutcomes {
  private readonly unshownReason = reactive<FailureReason | null>(null);
  /** The latest failure that no notification could show; null when there is none. */
  readonly unshown: ReadonlyReactive<FailureReason | null> = this.unshownReason;
  private latest: Announcement | null = null;
  /** The last announced reason, as text; retries with the same reason stay quiet. */
  private announcedReason: string | null = null;
  /** Goes up with every start that works: failures from before it are no longer news. */
  private successes = 0;
  /** The last notice the host said it could not show: its event may beat the answer to `show`. */
  private lastUndelivered: number | null = null;
  private readonly stopListening: Unlisten;
  private disposed = false;

  constructor(private readonly locale: NoticeLocale) {
    this.stopListening = onNoticeUndelivered((undelivered) => this.onUndelivered(undelivered));
  }

  failed(error: unknown, options: { readonly retry?: boolean } = {}): void {
    const reason = startFailureReason(error);
    const text = JSON.stringify(reason);
    if (options.retry === true && text === this.announcedReason) return;
    this.announcedReason = text;
    void this.announce(reason);
  }

  succeeded(): void {
    this.successes++;
    this.announcedReason = null;
    this.latest = null;
    this.unshownReason.value = null;
  }

  dispose(): void {
    this.disposed = true;
    this.stopListening();
  }

  private async announce(reason: FailureReason): Promise<void> {
    const announcement: Announcement = { reason, id: null };
    this.latest = announcement;
    const successes = this.successes;
    await this.localeOrTimeout();
    // Each failure is told (the desktop puts a notice in the place of the one before); the
    // tooltip tells the latest only.
    if (this.disposed || this.successes !== successes) return;
    const { translator } = this.locale;
    const title = translator.translate('notice.startFailed');
    const body = translator.translate(reason.key, reason.params);
    try {
      announcement.id = await notice.show(title, body);
      if (announcement.id === this.lastUndelivered) this.showInTooltip(announcement);
    } catch (error) {
      console.error(`Failed to show a notice: ${failureText(error)}`);
      this.showInTooltip(announcement);
    }
  }

  private onUndelivered({ id }: UndeliveredNotice): void {
    this.lastUndelivered = id;
    if (this.latest?.id === id) this.showInTooltip(this.latest);
  }

  private showInTooltip(announcement: Announcement): void {
    if (this.disposed || this.latest !== announcement) return;
    this.unshownReason.value = announcement.reason;
  }

  private localeOrTimeout(): Promise<unknown> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    return Promise.race([
      this.locale.waitForLocale(),
      new Promise<void>((resolve) => {
        timer = setTimeout(resolve, NOTICE_LOCALE_WAIT_MS);
      }),
    ]).finally(() => clearTimeout(timer));
  }
}
