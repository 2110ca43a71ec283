/// <reference types="vite/client" />

/** A popover page: the route it answers, its element's tag and how its module is loaded. */
export interface RouteDefinition {
  /** Without the leading slash; the empty route is the custom end-time page. */
  readonly path: string;
  readonly tag: string;
  /** Loads the module that defines the element; undefined when the module is not there. */
  readonly load: (() => Promise<unknown>) | undefined;
}

// Each page is its own chunk, loaded on first use. Listing the files as patterns keeps the
// build going while a page is still missing; navigating to it then fails with a clear error.
const PAGE_MODULES = import.meta.glob([
  '../pages/home-component.ts',
  '../pages/app-list-component.ts',
  '../pages/about-component.ts',
  '../pages/shortcut-component.ts',
]);

const PAGE_FILES = {
  home: '../pages/home-component.ts',
  appList: '../pages/app-list-component.ts',
  about: '../pages/about-component.ts',
  shortcut: '../pages/shortcut-component.ts',
} as const;

export const ROUTES: readonly RouteDefinition[] = [
  { path: '', tag: 'app-caffeinate-control', load: PAGE_MODULES[PAGE_FILES.home] },
  { path: 'app-list', tag: 'app-app-list', load: PAGE_MODULES[PAGE_FILES.appList] },
  { path: 'about', tag: 'app-about', load: PAGE_MODULES[PAGE_FILES.about] },
  { path: 'shortcut', tag: 'app-shortcut', load: PAGE_MODULES[PAGE_FILES.shortcut] },
];
