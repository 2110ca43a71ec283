import { signal, type ReadonlySignal } from '@preact/signals-core';
import type { Unlisten } from '../host/events';
import { popoverWindow } from '../host/window';
import { SerialQueue } from '../shared/serial-queue';

/** The window operations that showing and hiding the popover needs. */
export interface PopoverWindow {
  isVisible(): Promise<boolean>;
  show(): Promise<null>;
  hide(): Promise<null>;
  setFocus(): Promise<null>;
  moveToTrayCenter(): Promise<null>;
  onFocusChanged(handler: (focused: boolean) => void): Unlisten;
}

/** The root view's content, which can fit the window to the page it shows. */
export interface PopoverContent {
  /** Sets the window's size to the page's, once the page has rendered. */
  fitWindow(): Promise<void>;
}

/** What the popover navigates with. */
export interface Navigator {
  navigate(route: string): Promise<boolean>;
}

/**
 * Shows the popover at a page: beside the tray icon when it comes up from hidden, already at the
 * page's size, and hidden again as soon as it loses the focus.
 */
export class Popover {
  private readonly openedAt = signal<Date | null>(null);
  /** The moment of the latest showing from hidden; null before the first. */
  readonly windowOpenedAt: ReadonlySignal<Date | null> = this.openedAt;
  // One showing at a time: a second request waits and then finds the window visible.
  private readonly showings = new SerialQueue();
  private stopFocusWatch: Unlisten | undefined;
  private content: PopoverContent | undefined;
  private disposed = false;

  constructor(
    private readonly router: Navigator,
    private readonly window: PopoverWindow = popoverWindow,
  ) {}

  /**
   * Navigates to `route` (again, when it is the one shown), then shows and focuses the window.
   * Rejects, leaving the window as it was, when the navigation fails.
   */
  showWindow(route = '/'): Promise<void> {
    return this.showings.run(() => this.navigateAndShow(route));
  }

  /** The root view's content; until it is attached, the window shows at the size it has. */
  attachContent(content: PopoverContent): void {
    this.content = content;
  }

  /** Hides the window, after any showing under way. */
  hideWindow(): Promise<void> {
    return this.showings.run(async () => {
      this.endFocusWatch();
      await this.window.hide();
    });
  }

  dispose(): void {
    this.disposed = true;
    this.endFocusWatch();
  }

  private async navigateAndShow(route: string): Promise<void> {
    if (!(await this.router.navigate(route)) || this.disposed) return;
    if (await this.window.isVisible()) {
      await this.window.setFocus();
      return;
    }
    // Sized before it is placed and shown, so that its first frame is at the right place; the
    // host then keeps it beside the icon as the page changes its size.
    await this.fitToContent();
    await this.window.moveToTrayCenter();
    await this.window.show();
    await this.window.setFocus();
    this.openedAt.value = new Date();
    this.watchFocus();
  }

  private async fitToContent(): Promise<void> {
    try {
      await this.content?.fitWindow();
    } catch (error) {
      // A window at the previous page's size is still better than none.
      console.error('Failed to fit the popover to its page:', error);
    }
  }

  // Hides the window at its first loss of focus after a showing, then stops watching.
  private watchFocus(): void {
    this.endFocusWatch();
    const stop = this.window.onFocusChanged((focused) => {
      if (focused) return;
      this.endFocusWatch();
      this.window
        .hide()
        .catch((error: unknown) => console.error('Failed to hide the popover:', error));
    });
    this.stopFocusWatch = stop;
  }

  private endFocusWatch(): void {
    this.stopFocusWatch?.();
    this.stopFocusWatch = undefined;
  }
}
