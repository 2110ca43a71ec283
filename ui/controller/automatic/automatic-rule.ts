import type { AutomaticReason } from '../../host/automatic';

/** At most one take or give-back of a hold per this much time, however often the facts change. */
export const HOLD_CHANGE_INTERVAL_MS = 1000;

/** Takes or gives back the host's hold; rejects when the host refused. */
export type SetHold = (reason: AutomaticReason, held: boolean) => Promise<unknown>;

/**
 * One automatic hold, driven toward what its rule wants: the host is asked one thing at a time,
 * at most once per HOLD_CHANGE_INTERVAL_MS, and a hold that is no longer wanted may stay for a
 * grace period first (media that pauses for a moment keeps the hold). A refused take is not
 * retried until the rule wants something else.
 */
export class AutomaticRule {
  private wanted = false;
  private heldNow = false;
  private graceUntil: number | null = null;
  private lastChangeAt = -Infinity;
  private busy = false;
  private refused: boolean | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private disposed = false;

  constructor(
    private readonly reason: AutomaticReason,
    private readonly setHold: SetHold,
    private readonly graceMs: number,
    /** Told whenever the hold the host confirmed changes. */
    private readonly onHeld: (held: boolean) => void,
  ) {}

  get held(): boolean {
    return this.heldNow;
  }

  /**
   * What the rule wants now. `immediate`: a hold no longer wanted goes without its grace (the
   * person turned the rule off, the computer went on battery).
   */
  want(wanted: boolean, immediate: boolean): void {
    if (wanted !== this.wanted) this.refused = null;
    const wasWanted = this.wanted;
    this.wanted = wanted;
    if (wanted || immediate) this.graceUntil = null;
    else if (wasWanted && this.graceMs > 0) this.graceUntil = Date.now() + this.graceMs;
    this.settle();
  }

  dispose(): void {
    this.disposed = true;
    clearTimeout(this.timer);
  }

  private settle(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    if (this.busy || this.disposed) return;
    const now = Date.now();
    if (this.graceUntil !== null && now >= this.graceUntil) this.graceUntil = null;
    const target = this.wanted || this.graceUntil !== null;
    if (target === this.heldNow || target === this.refused) {
      if (this.graceUntil !== null) this.later(this.graceUntil - now);
      return;
    }
    const wait = this.lastChangeAt + HOLD_CHANGE_INTERVAL_MS - now;
    if (wait > 0) {
      this.later(wait);
      return;
    }
    this.lastChangeAt = now;
    this.busy = true;
    this.setHold(this.reason, target).then(
      () => {
        this.busy = false;
        if (this.heldNow !== target) {
          this.heldNow = target;
          this.onHeld(target);
        }
        this.settle();
      },
      (error: unknown) => {
        this.busy = false;
        console.error(`Failed to ${target ? 'take' : 'give back'} the ${this.reason} hold:`, error);
        // A give-back the host refused has nothing left to give back.
        if (!target && this.heldNow) {
          this.heldNow = false;
          this.onHeld(false);
        }
        if (target) this.refused = target;
        this.settle();
      },
    );
  }

  private later(ms: number): void {
    this.timer = setTimeout(() => this.settle(), Math.max(0, ms));
  }
}
