import { computed, effect, signal, type ReadonlySignal } from '@preact/signals-core';
import type { Unlisten } from '../host/events';
import { onLocaleChanged, locale as systemLocale } from '../host/os';
import { CALENDAR_TEXTS, type CalendarTexts } from './calendar-texts';
import { registerCldrShortFormats } from './date-format';
import { TABLES, type Language } from './tables';
import { Translator } from './translator';

/** Where the document's language attribute is set; the view side supplies it. */
export interface DocumentLanguage {
  set(language: string): void;
}

/** For a service without a document: the controller's, whose texts go to menus and notices. */
const NO_DOCUMENT: DocumentLanguage = { set: () => undefined };

export interface LocaleServiceOptions {
  /** The system locale query; the shell's by default. */
  readonly queryLocale?: () => Promise<string | null>;
  /** The host event subscription; the host module's by default. */
  readonly listenLocaleChanged?: (handler: (tag: string | null) => void) => Unlisten;
}

/**
 * Learns the system locale and picks the UI language from it, live. `locale` is the system's tag
 * (empty while none is known), `current` the tag for date formatting.
 */
export class LocaleService {
  readonly translator = new Translator();
  private readonly systemTag = signal('');
  private readonly hasAnswer = signal(false);
  /** Whether the system has answered at all, with a tag or with none. */
  readonly answered: ReadonlySignal<boolean> = computed(() => this.hasAnswer.value);
  private readonly activeCalendar = signal<CalendarTexts>(CALENDAR_TEXTS.en);
  private readonly stops: (() => void)[] = [];

  readonly locale: ReadonlySignal<string> = computed(() => this.systemTag.value);
  readonly current: ReadonlySignal<string> = computed(() => {
    const tag = this.systemTag.value;
    return this.translator.has(languageOf(tag)) ? tag : 'en-US';
  });
  /** The month calendar's labels in the current language. */
  readonly calendar: ReadonlySignal<CalendarTexts> = computed(() => this.activeCalendar.value);

  constructor(
    private readonly documentLanguage: DocumentLanguage = NO_DOCUMENT,
    options: LocaleServiceOptions = {},
  ) {
    const queryLocale = options.queryLocale ?? systemLocale;
    const listenLocaleChanged = options.listenLocaleChanged ?? onLocaleChanged;

    registerCldrShortFormats();
    for (const [language, table] of Object.entries(TABLES))
      this.translator.register(language, table);
    this.stops.push(effect(() => this.choose(this.systemTag.value)));
    // An event is newer than the answer to a query that was still on its way.
    let heardEvent = false;
    this.stops.push(
      listenLocaleChanged((tag) => {
        heardEvent = true;
        this.store(tag);
      }),
    );
    queryLocale().then(
      (tag) => {
        if (!heardEvent) this.store(tag);
        this.hasAnswer.value = true;
      },
      (error: unknown) => {
        console.error('Error fetching system locale:', error);
        this.hasAnswer.value = true;
      },
    );
  }

  /** Resolves with the system tag as soon as one is known (at once when it already is). */
  waitForLocale(): Promise<string> {
    return this.firstWhere(() => this.systemTag.value || undefined);
  }

  /**
   * Resolves with the system tag once one is known, or with an empty text as soon as the system
   * has answered without one (a C or POSIX locale names no language): nothing will come to wait for.
   */
  waitForAnswer(): Promise<string> {
    return this.firstWhere(() => this.systemTag.value || (this.hasAnswer.value ? '' : undefined));
  }

  dispose(): void {
    for (const stop of this.stops.splice(0).reverse()) stop();
  }

  private store(tag: string | null): void {
    this.systemTag.value = typeof tag === 'string' ? tag : '';
    this.hasAnswer.value = true;
  }

  /** Resolves with the first value `read` gives that is not undefined. */
  private firstWhere(read: () => string | undefined): Promise<string> {
    return new Promise((resolve) => {
      const stop = effect(() => {
        const value = read();
        if (value === undefined) return;
        resolve(value);
        // Stopping from inside the first run is deferred until it has returned.
        queueMicrotask(() => stop());
      });
    });
  }

  private choose(tag: string): void {
    if (!tag) return;
    const systemLanguage = languageOf(tag);
    const chosen = this.translator.has(systemLanguage) ? systemLanguage : 'en';
    if (chosen === this.translator.current.peek()) return;
    // The system's language, not the chosen one: assistive tools should know what the user reads.
    this.documentLanguage.set(systemLanguage);
    this.translator.use(chosen);
    this.activeCalendar.value = CALENDAR_TEXTS[chosen as Language];
  }
}

/** The part of a tag before the first hyphen. */
function languageOf(tag: string): string {
  return tag.split('-')[0] ?? '';
}
