import type { RouteDefinition } from '../../../ui/popover/routes';
import type { PageOutlet } from '../../../ui/popover/router';

/** Routes whose page modules load when the test says so, counting each load. */
export class FakePages {
  readonly loads: Record<string, number> = {};
  private readonly held = new Map<string, () => void>();
  private readonly holding = new Set<string>();

  readonly routes: RouteDefinition[] = [
    this.route('', 'app-caffeinate-control'),
    this.route('app-list', 'app-app-list'),
    this.route('about', 'app-about'),
    { path: 'missing', tag: 'app-missing', load: undefined },
  ];

  /** The next load of `tag`'s module waits for `release`. */
  hold(tag: string): void {
    this.holding.add(tag);
  }

  release(tag: string): void {
    this.held.get(tag)?.();
  }

  private route(path: string, tag: string): RouteDefinition {
    return {
      path,
      tag,
      load: () => {
        this.loads[tag] = (this.loads[tag] ?? 0) + 1;
        if (!this.holding.has(tag)) return Promise.resolve({});
        this.holding.delete(tag);
        return new Promise((resolve) => this.held.set(tag, () => resolve({})));
      },
    };
  }
}

/** Records which page elements the router put in place. */
export class FakeOutlet implements PageOutlet {
  readonly shown: string[] = [];
  show(tag: string): void {
    this.shown.push(tag);
  }
}
