import { effect } from '@preact/signals-core';
import type { ReactiveController, ReactiveControllerHost } from 'lit';

/**
 * Runs `run` while the host element is connected, and again whenever a reactive value that it
 * read has changed. `run` may return a cleanup, called before the next run and on disconnect.
 */
export class ConnectedEffect implements ReactiveController {
  private stop: (() => void) | undefined;

  constructor(
    host: ReactiveControllerHost,
    private readonly run: () => void | (() => void),
  ) {
    host.addController(this);
  }

  hostConnected(): void {
    this.stop ??= effect(this.run);
  }

  hostDisconnected(): void {
    this.stop?.();
    this.stop = undefined;
  }
}

/** Renders the host again whenever a reactive value read by `read` changes. */
export function renderOnChange(host: ReactiveControllerHost, read: () => void): ConnectedEffect {
  let first = true;
  return new ConnectedEffect(host, () => {
    read();
    if (first) first = false;
    else host.requestUpdate();
  });
}
