import { describe, expect, it } from 'vitest';
import { ROUTES } from '../../../ui/popover/routes';
import { NavigationError, Router } from '../../../ui/popover/router';
import { FakeOutlet, FakePages } from './fake-pages';

function setUp() {
  const pages = new FakePages();
  const router = new Router(pages.routes);
  const outlet = new FakeOutlet();
  router.attach(outlet);
  return { pages, router, outlet };
}

describe('Router', () => {
  it('loads each page once, on first use, and puts a new element in place per route change', async () => {
    const { pages, router, outlet } = setUp();
    expect(pages.loads).toEqual({});

    expect(await router.navigate('/app-list')).toBe(true);
    expect(await router.navigate('/about')).toBe(true);
    expect(await router.navigate('/app-list')).toBe(true);
    expect(await router.navigate('/')).toBe(true);

    expect(outlet.shown).toEqual([
      'app-app-list',
      'app-about',
      'app-app-list',
      'app-caffeinate-control',
    ]);
    expect(pages.loads).toEqual({ 'app-app-list': 1, 'app-about': 1, 'app-caffeinate-control': 1 });
    expect(router.current.value).toBe('');
  });

  it('preloads every page once, so a later navigation loads nothing; a failed preload is retried', async () => {
    const pages = new FakePages();
    const about = pages.routes[2];
    let failures = 1;
    const routes = pages.routes.map((route) =>
      route === about
        ? {
            ...about,
            load: () =>
              failures-- > 0 ? Promise.reject(new Error('unreadable chunk')) : about.load!(),
          }
        : route,
    );
    const router = new Router(routes);
    const outlet = new FakeOutlet();
    router.attach(outlet);

    router.preload();
    await Promise.resolve();
    expect(pages.loads).toEqual({ 'app-app-list': 1, 'app-caffeinate-control': 1 });

    expect(await router.navigate('/app-list')).toBe(true);
    expect(await router.navigate('/about')).toBe(true);
    expect(pages.loads).toEqual({ 'app-app-list': 1, 'app-caffeinate-control': 1, 'app-about': 1 });
    expect(outlet.shown).toEqual(['app-app-list', 'app-about']);
  });

  it('counts a navigation to the route already shown, keeping its page', async () => {
    const { router, outlet } = setUp();
    await router.navigate('app-list');
    await router.navigate('/app-list');
    expect(outlet.shown).toEqual(['app-app-list']);
    expect(router.navigations.value).toBe(2);
  });

  it.each([
    ['a route that is not a page', '/settings'],
    ['a page whose module is not in the build', '/missing'],
  ])('fails for %s and leaves the shown page alone', async (_, route) => {
    const { router, outlet } = setUp();
    await router.navigate('/about');
    await expect(router.navigate(route)).rejects.toBeInstanceOf(NavigationError);
    expect(outlet.shown).toEqual(['app-about']);
    expect(router.current.value).toBe('about');
    expect(router.navigations.value).toBe(1);
  });

  it('lets the later of two overlapping navigations win', async () => {
    const { pages, router, outlet } = setUp();
    pages.hold('app-about');
    const slow = router.navigate('/about');
    const fast = router.navigate('/app-list');
    expect(await fast).toBe(true);
    pages.release('app-about');
    expect(await slow).toBe(false);
    expect(outlet.shown).toEqual(['app-app-list']);
    expect(router.navigations.value).toBe(1);
  });

  it('waits for the view’s outlet before it shows a page', async () => {
    const pages = new FakePages();
    const router = new Router(pages.routes);
    const navigation = router.navigate('/about');
    await new Promise((resolveSoon) => setTimeout(resolveSoon, 0));
    expect(router.navigations.value).toBe(0);

    const outlet = new FakeOutlet();
    router.attach(outlet);
    expect(await navigation).toBe(true);
    expect(outlet.shown).toEqual(['app-about']);
  });
});

describe('the popover routes', () => {
  it('are the four pages, each with its module in the build', () => {
    expect(ROUTES.map((route) => [route.path, route.tag, route.load !== undefined])).toEqual([
      ['', 'app-caffeinate-control', true],
      ['app-list', 'app-app-list', true],
      ['about', 'app-about', true],
      ['shortcut', 'app-shortcut', true],
    ]);
  });
});
