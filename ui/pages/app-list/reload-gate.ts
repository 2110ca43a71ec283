/** The shortest time between two reloads that navigations trigger. */
const RELOAD_INTERVAL_MS = 500;

/**
 * Decides which navigations reload the list: none within 500 ms of the last reload that started,
 * and none while a load is still running.
 */
export class ReloadGate {
  private lastStart = Number.NEGATIVE_INFINITY;
  private running = false;

  constructor(private readonly now: () => number = () => performance.now()) {}

  /** Whether a load may start now; when it may, it counts as started. */
  tryStart(): boolean {
    const now = this.now();
    if (this.running || now - this.lastStart < RELOAD_INTERVAL_MS) return false;
    this.lastStart = now;
    this.running = true;
    return true;
  }

  finish(): void {
    this.running = false;
  }
}
