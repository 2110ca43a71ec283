import { signal, type ReadonlySignal } from '@preact/signals-core';
import type { RouteDefinition } from './routes';

/** Where the router puts pages; the root view supplies it. */
export interface PageOutlet {
  /** Replaces the shown page by a new element with this tag (its module is loaded). */
  show(tag: string): void;
}

/** A route that is not one of the popover's pages, or a page that cannot be loaded. */
export class NavigationError extends Error {
  override readonly name = 'NavigationError';
}

/**
 * The popover's router: one page at a time, chosen by route, each page's module loaded on first
 * use. Navigating to the route already shown counts as a navigation too, so pages that refresh
 * after each one do.
 */
export class Router {
  private readonly completed = signal(0);
  private readonly shown = signal<string | null>(null);
  /** Goes up by one after each completed navigation. */
  readonly navigations: ReadonlySignal<number> = this.completed;
  /** The route shown, without its leading slash; null before the first navigation. */
  readonly current: ReadonlySignal<string | null> = this.shown;
  private outlet: PageOutlet | undefined;
  private readonly outletReady: Promise<PageOutlet>;
  private resolveOutlet!: (outlet: PageOutlet) => void;
  private readonly loads = new Map<string, Promise<unknown>>();
  private latest = 0;

  constructor(private readonly routes: readonly RouteDefinition[]) {
    this.outletReady = new Promise((resolve) => (this.resolveOutlet = resolve));
  }

  /** The view's outlet; navigations requested before it exists wait for it. */
  attach(outlet: PageOutlet): void {
    this.outlet = outlet;
    this.resolveOutlet(outlet);
  }

  /**
   * Shows the page of `route` ("/app-list" or "app-list"). Resolves true once it is shown, false
   * when a later navigation took over first; rejects for an unknown route or a page that fails
   * to load.
   */
  async navigate(route: string): Promise<boolean> {
    const path = normalise(route);
    const definition = this.routes.find((candidate) => candidate.path === path);
    if (!definition) throw new NavigationError(`No page at the route "${route}"`);
    const navigation = ++this.latest;
    await this.load(definition);
    const outlet = this.outlet ?? (await this.outletReady);
    if (navigation !== this.latest) return false;
    if (this.shown.peek() !== path) {
      outlet.show(definition.tag);
      this.shown.value = path;
    }
    this.completed.value++;
    return true;
  }

  /**
   * Loads every page's module ahead of its first navigation, so that the first showing of a
   * page does not wait for it. A module that fails here is tried again when navigated to.
   */
  preload(): void {
    for (const definition of this.routes)
      if (definition.load) this.load(definition).catch(() => undefined);
  }

  private load(definition: RouteDefinition): Promise<unknown> {
    let loading = this.loads.get(definition.path);
    if (!loading) {
      const { load } = definition;
      loading = load
        ? load()
        : Promise.reject(
            new NavigationError(`The page <${definition.tag}> is not part of this build`),
          );
      // A failed load may succeed next time (a chunk that could not be read, say).
      loading.catch(() => this.loads.delete(definition.path));
      this.loads.set(definition.path, loading);
    }
    return loading;
  }
}

/** The route without leading or trailing slashes; "/" is the empty route. */
function normalise(route: string): string {
  return route.replace(/^\/+|\/+$/g, '');
}
