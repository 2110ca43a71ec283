import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PopoverSession } from '../../../ui/popover/popover-session';
import type { FakeHost } from '../fakes/fake-host';
import { deferred, type Deferred } from '../support/deferred';
import { installFakeHost, settle } from '../support/host-setup';

let host: FakeHost;
let ready: Deferred<unknown>;
let applied: unknown[];
let shown: string[];
let session: PopoverSession;
let warmUps: number;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  ready = deferred();
  host.handle('popover.pageReady', () => ready.promise);
  applied = [];
  shown = [];
  warmUps = 0;
  session = new PopoverSession(
    { apply: (state) => void applied.push(state) },
    {
      showWindow: (route) => {
        shown.push(route);
        return Promise.resolve();
      },
    },
    () => warmUps++,
  );
});

afterEach(() => {
  session.dispose();
  vi.useRealTimers();
});

describe('the page in the popover process', () => {
  it('announces itself, takes the state and the pending show, then follows the events', async () => {
    const started = session.start();
    await settle();
    expect(host.callsTo('popover.pageReady')).toHaveLength(1);
    expect(warmUps).toBe(0);
    ready.resolve({ state: { n: 1 }, route: 'about' });
    await started;
    expect(applied).toEqual([{ n: 1 }]);
    expect(shown).toEqual(['about']);
    // The pages are prepared once the page is known to the process, not before.
    expect(warmUps).toBe(1);

    host.emit('controller-state', { n: 2 });
    host.emit('popover-show', { route: 'app-list' });
    expect(applied).toEqual([{ n: 1 }, { n: 2 }]);
    expect(shown).toEqual(['about', 'app-list']);
  });

  it('shows nothing and applies nothing while the process had neither', async () => {
    const started = session.start();
    ready.resolve({ state: null, route: null });
    await started;
    expect(applied).toEqual([]);
    expect(shown).toEqual([]);
  });

  it('keeps what came as events before the answer, which is older', async () => {
    const started = session.start();
    await settle();
    host.emit('controller-state', { n: 2 });
    host.emit('popover-show', { route: '' });
    ready.resolve({ state: { n: 1 }, route: 'about' });
    await started;
    expect(applied).toEqual([{ n: 2 }]);
    expect(shown).toEqual(['']);
  });

  it('follows the events even when the ready call fails, and skips a show without a route', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const started = session.start();
    ready.reject(new Error('link closed'));
    await started;
    host.emit('popover-show', { page: 'about' });
    host.emit('popover-show', { route: 'about' });
    expect(shown).toEqual(['about']);
    expect(error).toHaveBeenCalledTimes(2);
    error.mockRestore();
  });
});
