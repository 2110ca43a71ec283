import { describe, expect, it } from 'vitest';

import type { KeloDesktop } from './harness/desktop';
import { keloForEachTest } from './harness/kelo-for-each-test';
import { SYSTEM_INHIBITOR, heldBecomes, menuShows } from './harness/journey';
import type { PanelMenu } from './harness/panel-menu';
import { screenSaver } from './harness/screen-saver';

/** Starts a one-hour run from the menu, with "Prevent display sleep" ticked as it is at first. */
async function startRun(desktop: KeloDesktop, menu: PanelMenu): Promise<void> {
  await menu.clickIn('Keep awake for...', '1 hour');
  await heldBecomes(desktop, [SYSTEM_INHIBITOR]);
  await menuShows(menu, 'the running menu', (labels) => labels[0] === '(Kelo is running)');
}

async function saver(desktop: KeloDesktop): Promise<'on' | 'off'> {
  return (await screenSaver(desktop.display)).saver;
}

/** How the process ended, or 'still running' when it has not within five seconds. */
function ending(desktop: KeloDesktop) {
  return desktop.kelo.exitWithin(5000);
}

// A window manager session without org.freedesktop.ScreenSaver: the X server's own screen saver
// is kept from coming on while Kelo runs.
describe('keeping the display awake without a screen saver service', () => {
  const kelo = keloForEachTest();

  it('suspends the X screen saver for a run, and gives it back on stop and on Quit', async () => {
    const { desktop: d, menu } = await kelo.ready({ fake: ['--no-screensaver'] });
    expect(await saver(d)).toBe('on');

    await startRun(d, menu);
    expect(await saver(d)).toBe('off');
    await menu.click('Stop Kelo');
    await heldBecomes(d, []);
    expect(await saver(d)).toBe('on');

    await startRun(d, menu);
    expect(await saver(d)).toBe('off');
    await menu.click('Quit');
    expect(await ending(d)).toEqual({ code: 0, signal: null });
    expect(await saver(d)).toBe('on');
  });

  // A killed process cannot clean up: the X server ends a client's suspension with its connection.
  it.each([
    { how: 'SIGINT', signal: 'SIGINT' as const, exit: { code: 0, signal: null } },
    { how: 'SIGKILL', signal: 'SIGKILL' as const, exit: { code: null, signal: 'SIGKILL' } },
  ])('gives the screen saver back when $how ends a run', async ({ signal, exit }) => {
    const { desktop: d, menu } = await kelo.ready({ fake: ['--no-screensaver'] });
    await startRun(d, menu);
    expect(await saver(d)).toBe('off');

    d.kelo.process.kill(signal);
    expect(await ending(d)).toEqual(exit);
    expect(await saver(d)).toBe('on');
  });
});
