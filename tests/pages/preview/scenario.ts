// What a page test asks of the simulated host. Plain JSON: it crosses from the test into the page.

/** How the simulated host answers one command: a value, a rejection, or not until released. */
export type Answer =
  { readonly value: unknown } | { readonly reject: unknown } | { readonly hold: true };

export type PreviewPage = 'home' | 'app-list' | 'about' | 'shortcut';

export interface Scenario {
  readonly page: PreviewPage;
  /** The system locale tag that `os.locale` answers; en-US unless given. */
  readonly locale?: string | null;
  /** Stored settings that `store.entries` lists. */
  readonly settings?: {
    readonly appsToWatch?: readonly string[];
    readonly keepDisplayOn?: boolean;
    readonly toggleShortcut?: string;
  };
  /** What registering a shortcut comes to (`shortcut.set`); registered unless given. */
  readonly shortcutOutcome?: {
    readonly state: 'registered' | 'unavailable';
    readonly reason?: string;
    /** The desktop's own text of the keys it bound. */
    readonly trigger?: string;
  };
  /** Whether the awake state is running when the page opens. */
  readonly running?: boolean;
  /** Base64 PNG answers of `icns_to_png_base64`, by icon path; other paths are refused. */
  readonly icons?: Readonly<Record<string, string>>;
  /** Answers that replace the simulated host's own, by command name. */
  readonly answers?: Readonly<Record<string, Answer>>;
  /** The system colours (`theme` answer); without them the stylesheet's colours apply. */
  readonly theme?: unknown;
  /** Whether the popover has been shown when the page is made (`windowOpenedAt` set); true unless given. */
  readonly opened?: boolean;
}

/** A call as the simulated host received it. */
export interface RecordedCall {
  readonly name: string;
  readonly args: Record<string, unknown>;
}

/** What the preview offers the test through `window.keloPreview`. */
export interface PreviewControl {
  readonly ready: Promise<void>;
  calls(): RecordedCall[];
  setAnswer(name: string, answer: Answer): void;
  /** Lets the held calls of `name` go on, with `answer` or the host's own. */
  release(name: string, answer?: Answer): number;
  emit(event: string, payload: unknown): void;
  /** Shows the popover from hidden: a new `windowOpenedAt`. */
  open(): void;
  /** A completed navigation to the page already shown. */
  navigate(): void;
  settings(): unknown;
}

declare global {
  interface Window {
    keloScenario?: Scenario;
    keloPreview: PreviewControl;
  }
}
