import type { Unlisten } from './events';
import { invoke, listen } from './transport/calls';

/** The answer to `popover.pageReady`: the latest snapshot and the route of a show still pending. */
export interface PageReady {
  readonly state: unknown;
  readonly route: unknown;
}

/**
 * The page's calls in the popover process: its announcement, and the commands that the process
 * forwards to the controller in the resident.
 */
export const pageLink = {
  ready: (): Promise<PageReady> => invoke<PageReady>('popover.pageReady'),
  /** `timeout` in whole seconds; absent for no limit. */
  start: (timeout?: number): Promise<unknown> =>
    invoke('controller.start', timeout === undefined ? {} : { timeout }),
  stop: (): Promise<null> => invoke<null>('controller.stop'),
  watch: (paths: readonly string[]): Promise<null> =>
    invoke<null>('controller.watch', { paths: [...paths] }),
  cleanup: (installedPaths: readonly string[]): Promise<null> =>
    invoke<null>('controller.cleanup', { paths: [...installedPaths] }),
  shortcut: (sequence: string): Promise<null> => invoke<null>('controller.shortcut', { sequence }),
  shortcutCapture: (capturing: boolean): Promise<null> =>
    invoke<null>('controller.shortcutCapture', { capturing }),
};

/** Every snapshot of the controller's state, as it came: check it before use. */
export function onControllerState(handler: (state: unknown) => void): Unlisten {
  return listen<unknown>('controller-state', handler);
}

/** Every request to show the popover at a page, as it came: check it before use. */
export function onPopoverShow(handler: (request: unknown) => void): Unlisten {
  return listen<unknown>('popover-show', handler);
}
