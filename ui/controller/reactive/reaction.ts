import { effect, signal, untracked } from '@preact/signals-core';

/** Ends a reaction; its last cleanup runs at once. */
export type Dispose = () => void;

/**
 * Runs `run` now and again whenever a reactive value that it read has changed. Changes are
 * gathered until the current task's microtasks run, so a burst of changes gives one run that sees
 * the latest values. `run` may return a cleanup, called before the next run and on dispose.
 */
export function reaction(run: () => void | (() => void)): Dispose {
  // The effect only tracks; the deferred run is triggered by bumping `wake`, which the effect
  // always reads. Between the change and the run the effect tracks `wake` alone, which is enough:
  // the run is already due and will read the newest values.
  const wake = signal(0);
  let due = true;
  let queued = false;
  let disposed = false;
  let cleanup: (() => void) | void;

  const stop = effect(() => {
    void wake.value;
    if (!due) {
      if (!queued) {
        queued = true;
        queueMicrotask(() => {
          queued = false;
          if (disposed) return;
          due = true;
          wake.value++;
        });
      }
      return;
    }
    due = false;
    const previous = cleanup;
    cleanup = undefined;
    if (previous) untracked(previous);
    cleanup = run();
  });

  return () => {
    if (disposed) return;
    disposed = true;
    stop();
    const last = cleanup;
    cleanup = undefined;
    if (last) untracked(last);
  };
}

/** Runs `run` (untracked) each time `condition` turns true; not while it stays true. */
export function whenTurnsTrue(condition: { readonly value: boolean }, run: () => void): Dispose {
  let before = false;
  return reaction(() => {
    const now = condition.value;
    const turned = now && !before;
    before = now;
    if (turned) untracked(run);
  });
}
