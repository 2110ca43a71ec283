/** What the Start/Stop row acts on. */
export interface ToggleSources {
  readonly appWatcher: { readonly isWatching: { peek(): boolean }; unmonitor(): void };
  readonly caffeinate: {
    readonly running: { peek(): boolean };
    start(): Promise<unknown>;
    stop(): Promise<void>;
  };
}

/**
 * The Start/Stop row's action: while apps are watched it stops watching them (the watcher ends
 * its run once the list is empty); otherwise it stops the run going, or starts one without limit.
 */
export async function toggleRun({ appWatcher, caffeinate }: ToggleSources): Promise<void> {
  if (appWatcher.isWatching.peek()) {
    appWatcher.unmonitor();
    return;
  }
  if (caffeinate.running.peek()) await caffeinate.stop();
  else await caffeinate.start();
}
