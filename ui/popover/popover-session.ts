import type { Unlisten } from '../host/events';
import { onControllerState, onPopoverShow, pageLink, type PageReady } from '../host/page-link';
import { isRecord } from '../shared/controller-state';

/** Where the controller's snapshots go. */
export interface StateReceiver {
  apply(state: unknown): void;
}

/** What shows the popover at a page. */
export interface PageShower {
  showWindow(route: string): Promise<void>;
}

/**
 * The page's start in the popover process: it tells the process that it listens, takes the
 * controller's latest state and a show that waited for the page, then follows the state and the
 * show requests as they come.
 */
export class PopoverSession {
  private readonly stops: Unlisten[] = [];
  // Whatever came as an event is newer than the answer to the ready call.
  private heardState = false;
  private heardShow = false;

  constructor(
    private readonly receiver: StateReceiver,
    private readonly shower: PageShower,
    /** Prepares the pages once the page has announced itself, ahead of the person's click. */
    private readonly warmUp: () => void = () => undefined,
  ) {}

  /** Resolves once the ready call is answered and what it brought is applied. */
  async start(): Promise<void> {
    this.stops.push(
      onControllerState((state) => {
        this.heardState = true;
        this.receiver.apply(state);
      }),
      onPopoverShow((request) => {
        this.heardShow = true;
        this.show(isRecord(request) ? request['route'] : undefined);
      }),
    );
    let ready: PageReady;
    try {
      ready = await pageLink.ready();
    } catch (error) {
      console.error('The popover could not announce its page:', error);
      return;
    }
    if (!isRecord(ready)) return;
    if (!this.heardState && ready.state !== null && ready.state !== undefined)
      this.receiver.apply(ready.state);
    if (!this.heardShow && ready.route !== null && ready.route !== undefined)
      this.show(ready.route);
    // The resident usually starts the popover as its menu opens: the click is still to come.
    this.warmUp();
  }

  dispose(): void {
    for (const stop of this.stops.splice(0)) stop();
  }

  private show(route: unknown): void {
    if (typeof route !== 'string') {
      console.error('Ignored a request to show the popover without a route:', route);
      return;
    }
    this.shower
      .showWindow(route)
      .catch((error: unknown) => console.error('Failed to show the popover:', error));
  }
}
