/** A content size in CSS pixels. */
export interface ContentSize {
  readonly height: number;
  readonly width: number;
}

/** The clock and timers the throttle uses; the real ones unless a test supplies its own. */
export interface ThrottleClock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

const realClock: ThrottleClock = {
  now: () => Date.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

const RESIZE_THROTTLE_MS = 50;

/**
 * At most one notification per 50 ms: a size that comes sooner is held back (a newer one
 * replaces it) and sent when the 50 ms are over, so the last size always gets through.
 */
export class ResizeThrottle {
  private lastEmit = 0;
  private pending: ContentSize | undefined;
  private pendingTimeout: unknown;

  constructor(
    private readonly notify: (size: ContentSize) => void,
    private readonly clock: ThrottleClock = realClock,
    private readonly intervalMs = RESIZE_THROTTLE_MS,
  ) {}

  offer(size: ContentSize): void {
    const now = this.clock.now();
    const since = now - this.lastEmit;
    if (since >= this.intervalMs) {
      this.lastEmit = now;
      this.notify(size);
      return;
    }
    this.pending = size;
    if (this.pendingTimeout !== undefined) return;
    this.pendingTimeout = this.clock.setTimeout(() => {
      this.pendingTimeout = undefined;
      const held = this.pending;
      if (!held) return;
      this.pending = undefined;
      this.lastEmit = this.clock.now();
      this.notify(held);
    }, this.intervalMs - since);
  }

  /** Forgets a size held back; the throttle stays in use. */
  dropPending(): void {
    if (this.pendingTimeout !== undefined) this.clock.clearTimeout(this.pendingTimeout);
    this.pendingTimeout = undefined;
    this.pending = undefined;
  }

  dispose(): void {
    this.dropPending();
  }
}
