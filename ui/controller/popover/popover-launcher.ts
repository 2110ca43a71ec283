import { popover } from '../../host/popover';

/** The popover's pages by route: "" is the custom end-time page. */
const ROUTE_TEXT = /^[a-z-]{0,64}$/;

/** The route as the popover process takes it: no leading or trailing slashes. */
export function launchRoute(route: string): string {
  const bare = route.replace(/^\/+|\/+$/g, '');
  if (!ROUTE_TEXT.test(bare)) throw new RangeError(`No popover page at the route "${route}"`);
  return bare;
}

/**
 * Opens and closes the popover, which is a process of its own: the resident starts it when
 * needed and hands it the page to show.
 */
export class PopoverLauncher {
  /** Shows the popover at `route` ("/app-list" or "app-list"); the custom end-time page by default. */
  async showWindow(route = ''): Promise<void> {
    await popover.show(launchRoute(route));
  }

  async hideWindow(): Promise<void> {
    await popover.hide();
  }
}
