/** Ends a subscription. */
export type Unsubscribe = () => void;

/** Values delivered over time; a new subscriber first receives the most recent one. */
export interface Stream<T> {
  subscribe(subscriber: (value: T) => void): Unsubscribe;
  /** The most recent value, or the next one when none has been delivered yet. */
  latest(): Promise<T>;
}

/** A stream that replays its most recent value to every new subscriber. */
export class ReplayStream<T> implements Stream<T> {
  private last: { value: T } | undefined;
  private readonly subscribers = new Set<(value: T) => void>();

  emit(value: T): void {
    this.last = { value };
    // A subscriber may unsubscribe (or subscribe others) while being called.
    for (const subscriber of [...this.subscribers]) {
      if (this.subscribers.has(subscriber)) subscriber(value);
    }
  }

  subscribe(subscriber: (value: T) => void): Unsubscribe {
    this.subscribers.add(subscriber);
    if (this.last) subscriber(this.last.value);
    return () => {
      this.subscribers.delete(subscriber);
    };
  }

  latest(): Promise<T> {
    if (this.last) return Promise.resolve(this.last.value);
    return new Promise((resolve) => {
      const unsubscribe = this.subscribe((value) => {
        unsubscribe();
        resolve(value);
      });
    });
  }
}
