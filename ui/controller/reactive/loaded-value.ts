import { batch, computed, signal, type ReadonlySignal, type Signal } from '@preact/signals-core';

/**
 * A reactive value filled by an asynchronous loader. It holds its initial value until the first
 * load completes; a reload keeps the current value until the new one arrives; a reload requested
 * while a load is outstanding is ignored; `set` replaces the value at once and discards the result
 * of any outstanding load. The first load starts on creation.
 */
export class LoadedValue<T> {
  private readonly current: Signal<T>;
  private readonly loading = signal(false);
  // Identifies the load whose result may still be stored; bumped by every `set`.
  private generation = 0;
  readonly isLoading: ReadonlySignal<boolean> = computed(() => this.loading.value);

  constructor(
    initial: T,
    private readonly loader: () => Promise<T>,
  ) {
    this.current = signal(initial);
    this.reload();
  }

  get value(): T {
    return this.current.value;
  }

  /** The value without subscribing the running reaction to it. */
  peek(): T {
    return this.current.peek();
  }

  /** Starts a load unless one is outstanding; tells whether it started one. */
  reload(): boolean {
    if (this.loading.peek()) return false;
    const generation = ++this.generation;
    this.loading.value = true;
    let pending: Promise<T>;
    try {
      pending = this.loader();
    } catch (error) {
      pending = Promise.reject(error);
    }
    pending.then(
      (value) => {
        if (generation !== this.generation) return;
        batch(() => {
          this.current.value = value;
          this.loading.value = false;
        });
      },
      (error: unknown) => {
        if (generation !== this.generation) return;
        // Loaders are expected to turn failures into values; keep what is shown if one does not.
        console.error('Failed to load value:', error);
        this.loading.value = false;
      },
    );
    return true;
  }

  /** Replaces the value at once; an outstanding load no longer counts. */
  set(value: T): void {
    this.generation++;
    batch(() => {
      this.current.value = value;
      this.loading.value = false;
    });
  }
}
