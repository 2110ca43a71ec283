import { computed, effect, signal, untracked, type ReadonlySignal } from '@preact/signals-core';
import { idleStatus } from '../shared/awake-status';
import { isControllerState, type ControllerState } from '../shared/controller-state';
import { themeVariables, type ThemeVariable } from '../shared/theme/theme-variables';
import type { ThemeColors } from '../shared/theme/theme-colors';
import type { Unlisten } from '../host/events';
import { pageLink } from '../host/page-link';
import { LocaleService, type DocumentLanguage } from '../i18n/locale-service';
import type {
  PageAppWatcher,
  PageCaffeinate,
  PageSettings,
  PageShortcut,
} from '../pages/page-services';
import { NO_SHORTCUT, validShortcutStatus } from '../shared/shortcut-status';
import type { ThemeView } from './theme-document';

const NO_APPS: readonly string[] = Object.freeze([]);
const IDLE = idleStatus();

/**
 * The controller as the pages see it, inside the popover process: its state from the latest
 * snapshot, its services' commands sent to it through the resident. The pages' language follows
 * the snapshot's system locale, with the page's own translator.
 */
export class ControllerProxy {
  private readonly state = signal<ControllerState | null>(null);
  private captureWanted: boolean | undefined;
  /** The latest snapshot; null before the first. */
  readonly current: ReadonlySignal<ControllerState | null> = this.state;
  readonly locale: LocaleService;
  readonly caffeinate: PageCaffeinate;
  readonly appWatcher: PageAppWatcher;
  readonly settings: PageSettings;
  readonly shortcut: PageShortcut;
  readonly theme: ThemeView;

  constructor(documentLanguage: DocumentLanguage) {
    this.locale = new LocaleService(documentLanguage, {
      queryLocale: () => this.firstLocaleAnswer(),
      listenLocaleChanged: (handler) => this.followLocale(handler),
    });
    this.caffeinate = {
      running: computed(() => this.state.value?.caffeinate.running ?? false),
      status: computed(() => this.state.value?.caffeinate.status ?? IDLE),
      start: (options) => pageLink.start(options.timeout),
      stop: async () => {
        await pageLink.stop();
      },
    };
    this.appWatcher = {
      apps: this.watchedApps(),
      watch: (paths) => {
        pageLink
          .watch(paths)
          .catch((error: unknown) => console.error('Failed to change the watched apps:', error));
      },
    };
    this.settings = {
      cleanupUninstalledApps: (installedPaths) => this.cleanup(installedPaths),
    };
    this.shortcut = {
      // Compared as text: a snapshot that changed elsewhere keeps the same record.
      status: this.shortcutStatus(),
      save: async (sequence) => {
        await pageLink.shortcut(sequence);
      },
      capture: (capturing) => this.capture(capturing),
    };
    this.theme = this.themeView();
  }

  private shortcutStatus(): PageShortcut['status'] {
    const text = computed(() =>
      JSON.stringify(validShortcutStatus(this.state.value?.shortcut) ?? NO_SHORTCUT),
    );
    return computed(() => JSON.parse(text.value) as ReturnType<PageShortcut['status']['peek']>);
  }

  // A page replaced by the next one leaves and comes in one go: only the last word is sent, so
  // the keys are not taken and let go again in between.
  private capture(capturing: boolean): void {
    const queued = this.captureWanted !== undefined;
    this.captureWanted = capturing;
    if (queued) return;
    queueMicrotask(() => {
      const wanted = this.captureWanted ?? capturing;
      this.captureWanted = undefined;
      pageLink
        .shortcutCapture(wanted)
        .catch((error: unknown) => console.error('Failed to tell of the keys taken:', error));
    });
  }

  /** Takes a snapshot from the controller; one of another shape is logged and left out. */
  apply(state: unknown): void {
    if (!isControllerState(state)) {
      console.error('Ignored a controller state of an unknown shape:', state);
      return;
    }
    this.state.value = state;
  }

  dispose(): void {
    this.locale.dispose();
  }

  // A list with the same paths is the same list: the list page resets its ticks on every new one.
  private watchedApps(): ReadonlySignal<readonly string[]> {
    let shown = NO_APPS;
    return computed(() => {
      const next = this.state.value?.watchedApps ?? NO_APPS;
      if (!sameList(next, shown)) shown = next;
      return shown;
    });
  }

  // Only a list that would lose a path is worth a command; the controller checks its own list.
  private cleanup(installedPaths: readonly string[]): void {
    const installed = new Set(installedPaths);
    const watched = this.state.peek()?.watchedApps ?? NO_APPS;
    if (watched.every((path) => installed.has(path))) return;
    pageLink
      .cleanup(installedPaths)
      .catch((error: unknown) =>
        console.error('Failed to drop uninstalled apps from the watch list:', error),
      );
  }

  private themeView(): ThemeView {
    // Compared as text, so a snapshot that changed elsewhere sets no variable again.
    const colorsText = computed(() => JSON.stringify(this.state.value?.theme.colors ?? null));
    const variables = computed((): ThemeVariable[] => {
      const colors = JSON.parse(colorsText.value) as ThemeColors | null;
      return colors ? themeVariables(colors) : [];
    });
    const dark = computed(() => this.state.value?.theme.dark ?? undefined);
    return { variables, dark };
  }

  private firstLocaleAnswer(): Promise<string | null> {
    return new Promise((resolve) => {
      const stop = effect(() => {
        const locale = this.state.value?.locale;
        if (!locale?.answered) return;
        resolve(locale.tag || null);
        // Stopping from inside the first run is deferred until it has returned.
        queueMicrotask(() => stop());
      });
    });
  }

  private followLocale(handler: (tag: string | null) => void): Unlisten {
    let heard: string | undefined;
    return effect(() => {
      const locale = this.state.value?.locale;
      if (!locale?.answered || locale.tag === heard) return;
      heard = locale.tag;
      untracked(() => handler(locale.tag || null));
    });
  }
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a === b || (a.length === b.length && a.every((path, index) => path === b[index]));
}
