import { popoverWindow } from '../host/window';
import { ResizeThrottle, type ContentSize, type ThrottleClock } from './resize-throttle';
import { fittedSize, logicalWidth, type SizableWindow } from './window-size';

/**
 * Makes the popover window as tall as the root view's content. Sizes arrive from the view's
 * observer; at most one resize per 50 ms goes to the window, and the last one always does.
 */
export class AppResize {
  private readonly throttle: ResizeThrottle;
  // Only the newest resize may set the size, should an older one still be waiting for answers.
  private latest = 0;

  constructor(
    private readonly window: SizableWindow = popoverWindow,
    clock?: ThrottleClock,
  ) {
    this.throttle = new ResizeThrottle((size) => void this.resize(() => size.height), clock);
  }

  /** A new size of the root view's content box. */
  observed(size: ContentSize): void {
    // An empty root view (before the first page) would ask for an impossible window.
    if (!(size.height >= 1)) return;
    this.throttle.offer(size);
  }

  /**
   * Sets the window's height at once to the content's, measured at the window's width, ahead of
   * any size held back: for a hidden window, whose content is not observed.
   */
  fitNow(heightAtWidth: (width: number) => number): Promise<void> {
    this.throttle.dropPending();
    return this.resize(heightAtWidth);
  }

  dispose(): void {
    this.throttle.dispose();
    this.latest++;
  }

  private async resize(heightAtWidth: (width: number) => number): Promise<void> {
    const resize = ++this.latest;
    try {
      const scale = await this.window.scaleFactor();
      const inner = await this.window.innerSize();
      if (resize !== this.latest) return;
      const height = heightAtWidth(logicalWidth(inner, scale));
      if (!(height >= 1)) return;
      const fitted = fittedSize(height, inner, scale);
      await this.window.setSize(fitted.width, fitted.height);
    } catch (error) {
      console.error('Failed to resize the popover:', error);
    }
  }
}
