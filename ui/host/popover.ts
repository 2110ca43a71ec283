import type { Unlisten } from './events';
import { invoke, listen } from './transport/calls';

/** The resident's calls about the popover process, made by the controller. */
export const popover = {
  /** Starts the popover if needed and shows it at the route (without slashes). */
  show: (route: string): Promise<null> => invoke<null>('popover.show', { route }),
  hide: (): Promise<null> => invoke<null>('popover.hide'),
  /** Hands the popover the controller's latest snapshot. */
  state: (state: unknown): Promise<null> => invoke<null>('popover.state', { state }),
  /** Answers the page's command `id`. */
  reply: (id: number, ok: boolean, value: unknown): Promise<null> =>
    invoke<null>('popover.reply', { id, ok, value }),
};

/** The popover left the screen: hidden, or its process ended. Comes after its last command. */
export function onPopoverHidden(handler: () => void): Unlisten {
  return listen<unknown>('popover-hidden', () => handler());
}

/** Every command a page sent the controller, as it came: check it before use. */
export function onPopoverCommand(handler: (command: unknown) => void): Unlisten {
  return listen<unknown>('popover-command', handler);
}
