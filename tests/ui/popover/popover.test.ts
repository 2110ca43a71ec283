import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Popover } from '../../../ui/popover/popover';
import { NavigationError, Router } from '../../../ui/popover/router';
import { popoverWindow } from '../../../ui/host/window';
import { FakeHost } from '../fakes/fake-host';
import { installFakeHost, settle } from '../support/host-setup';
import { FakeOutlet, FakePages } from './fake-pages';
import { FakePopoverWindow } from './fake-popover-window';

const SHOW_FROM_HIDDEN = [
  'window.isVisible',
  'positioner.moveToTrayCenter',
  'window.show',
  'window.setFocus',
];

let host: FakeHost;
let window: FakePopoverWindow;
let router: Router;
let outlet: FakeOutlet;
let popover: Popover;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2025-03-03T09:00:00.000Z'));
  host = installFakeHost();
  window = new FakePopoverWindow(host);
  router = new Router(new FakePages().routes);
  outlet = new FakeOutlet();
  router.attach(outlet);
  popover = new Popover(router, popoverWindow);
});

afterEach(() => {
  popover.dispose();
  vi.useRealTimers();
});

describe('showWindow', () => {
  it('shows the hidden window under the tray icon with the page, focused, and notes the moment', async () => {
    expect(popover.windowOpenedAt.value).toBeNull();
    await popover.showWindow('/app-list');
    expect(outlet.shown).toEqual(['app-app-list']);
    expect(window.calls).toEqual(SHOW_FROM_HIDDEN);
    expect(window.visible && window.focused).toBe(true);
    expect(popover.windowOpenedAt.value).toEqual(new Date('2025-03-03T09:00:00.000Z'));
  });

  it('opens the custom end-time page by default', async () => {
    await popover.showWindow();
    expect(outlet.shown).toEqual(['app-caffeinate-control']);
  });

  it('replaces the page of the visible window in place, only focusing it', async () => {
    await popover.showWindow('/app-list');
    const opened = popover.windowOpenedAt.value;
    window.calls.length = 0;
    await vi.advanceTimersByTimeAsync(5000);

    await popover.showWindow('/about');
    await popover.showWindow('/about');
    expect(outlet.shown).toEqual(['app-app-list', 'app-about']);
    expect(router.navigations.value).toBe(3);
    expect(window.calls).toEqual([
      'window.isVisible',
      'window.setFocus',
      'window.isVisible',
      'window.setFocus',
    ]);
    expect(popover.windowOpenedAt.value).toBe(opened);
  });

  it('hides at the first loss of focus, and shows again from hidden with a new moment', async () => {
    await popover.showWindow('/about');
    const first = popover.windowOpenedAt.value;
    window.gainFocus();
    await settle();
    expect(window.visible).toBe(true);

    window.loseFocus();
    await settle();
    expect(window.visible).toBe(false);
    // The watch has ended: a later loss of focus hides nothing.
    window.calls.length = 0;
    window.loseFocus();
    await settle();
    expect(window.calls).toEqual([]);

    await vi.advanceTimersByTimeAsync(1000);
    await popover.showWindow('/about');
    expect(window.calls).toEqual(SHOW_FROM_HIDDEN);
    expect(popover.windowOpenedAt.value?.getTime()).toBe((first?.getTime() ?? 0) + 1000);
    window.loseFocus();
    await settle();
    expect(window.visible).toBe(false);
  });

  it('leaves the window hidden when the navigation fails', async () => {
    await expect(popover.showWindow('/nowhere')).rejects.toBeInstanceOf(NavigationError);
    expect(window.calls).toEqual([]);
    expect(popover.windowOpenedAt.value).toBeNull();
    // The next request is not held up by the failed one.
    await popover.showWindow('/about');
    expect(window.visible).toBe(true);
  });

  it('shows the window once for two quick requests; the second only focuses it', async () => {
    await Promise.all([popover.showWindow('/app-list'), popover.showWindow('/about')]);
    expect(window.calls.filter((call) => call === 'window.show')).toHaveLength(1);
    expect(outlet.shown).toEqual(['app-app-list', 'app-about']);
  });
});

describe('fitting the window to the page', () => {
  it('sizes the hidden window to its page before placing and showing it; a visible one follows its page itself', async () => {
    popover.attachContent({
      fitWindow: () => {
        expect(outlet.shown.at(-1)).toBe('app-about');
        window.calls.push('fit');
        return Promise.resolve();
      },
    });
    await popover.showWindow('/about');
    expect(window.calls).toEqual(['window.isVisible', 'fit', ...SHOW_FROM_HIDDEN.slice(1)]);

    window.calls.length = 0;
    await popover.showWindow('/about');
    expect(window.calls).toEqual(['window.isVisible', 'window.setFocus']);
  });

  it('still shows the window when the page cannot be measured', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    popover.attachContent({ fitWindow: () => Promise.reject(new Error('no layout')) });
    await popover.showWindow('/about');
    expect(window.visible && window.focused).toBe(true);
    expect(error).toHaveBeenCalledWith('Failed to fit the popover to its page:', expect.any(Error));
    error.mockRestore();
  });
});

describe('hideWindow', () => {
  it('hides the window and ends the watch on its focus', async () => {
    await popover.showWindow('/about');
    await popover.hideWindow();
    expect(window.visible).toBe(false);
    window.calls.length = 0;
    window.loseFocus();
    await settle();
    expect(window.calls).toEqual([]);
  });

  it('waits for a showing under way, so the window ends hidden', async () => {
    const pages = new FakePages();
    const slowRouter = new Router(pages.routes);
    slowRouter.attach(new FakeOutlet());
    const slow = new Popover(slowRouter, popoverWindow);
    pages.hold('app-about');
    const showing = slow.showWindow('/about');
    const hiding = slow.hideWindow();
    await settle();
    expect(window.calls).toEqual([]);

    pages.release('app-about');
    await Promise.all([showing, hiding]);
    expect(window.calls).toEqual([...SHOW_FROM_HIDDEN, 'window.hide']);
    expect(window.visible).toBe(false);
    slow.dispose();
  });
});
