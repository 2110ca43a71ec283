import { beforeEach, describe, expect, it } from 'vitest';
import { PopoverLauncher } from '../../../ui/controller/popover/popover-launcher';
import type { FakeHost } from '../fakes/fake-host';
import { installFakeHost } from '../support/host-setup';

let host: FakeHost;
const launcher = new PopoverLauncher();

beforeEach(() => {
  host = installFakeHost();
  host.handle('popover.show', () => null).handle('popover.hide', () => null);
});

describe('PopoverLauncher', () => {
  it.each([
    ['/', ''],
    ['', ''],
    ['/app-list', 'app-list'],
    ['about/', 'about'],
  ])('asks the resident to show %j as the route %j', async (route, sent) => {
    await launcher.showWindow(route);
    expect(host.calls).toEqual([{ name: 'popover.show', args: { route: sent } }]);
  });

  it.each(['/About', '../about', 'app list', 'a'.repeat(65)])(
    'refuses the route %j without asking',
    async (route) => {
      await expect(launcher.showWindow(route)).rejects.toBeInstanceOf(RangeError);
      expect(host.calls).toEqual([]);
    },
  );

  it('shows the custom end-time page by default, and hides', async () => {
    await launcher.showWindow();
    await launcher.hideWindow();
    expect(host.calls.map(({ name, args }) => [name, args])).toEqual([
      ['popover.show', { route: '' }],
      ['popover.hide', {}],
    ]);
  });
});
