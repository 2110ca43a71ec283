import { describe, expect, it } from 'vitest';

import { keloForEachTest } from '../harness/kelo-for-each-test';
import { DISPLAY_INHIBITOR, SYSTEM_INHIBITOR, heldBecomes, menuShows } from '../harness/journey';

// Kelo waits up to five seconds for a power service; the menu and the controller must not wait with it.
const SERVICE_WAIT_MS = 5000;
const RUNNING = '(Kelo is running)';

describe('desktop services that are slow, hang or restart', () => {
  const kelo = keloForEachTest();

  it('the menu and the controller keep answering while the screen saver hangs', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const controller = d.controller();

    await d.setInhibitDelay('screensaver', -1);
    await menu.clickIn('Keep awake for...', '1 hour');
    // The screen saver granted and now holds its answer back.
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    const stuckSince = Date.now();
    const menuAnswers: number[] = [];
    const controllerAnswers: number[] = [];
    for (let i = 0; i < 5; i++) {
      let t = Date.now();
      await menu.labels();
      menuAnswers.push(Date.now() - t);
      t = Date.now();
      expect(await controller.evaluate<number>('1 + 1')).toBe(2);
      controllerAnswers.push(Date.now() - t);
    }
    console.log(
      `while the screen saver hangs: menu ${menuAnswers.join('/')} ms, controller ${controllerAnswers.join('/')} ms`,
    );
    // All of it well inside the service wait: nothing waited for the hanging call.
    expect(Date.now() - stuckSince).toBeLessThan(SERVICE_WAIT_MS / 2);

    // Once the wait is over, the run keeps the display awake through X11 instead.
    await menuShows(
      menu,
      'the running menu',
      (labels) => labels[0] === RUNNING,
      SERVICE_WAIT_MS * 3,
    );
  });

  it('a grant answered after Kelo stopped waiting is given back at once', async () => {
    const { desktop: d, menu } = await kelo.ready();

    await d.setInhibitDelay('screensaver', SERVICE_WAIT_MS + 1500);
    await menu.clickIn('Keep awake for...', '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    // The run went on through X11; the late grant was given back, so only logind's lock remains.
    await heldBecomes(d, [SYSTEM_INHIBITOR]);
    await menuShows(menu, 'the running menu', (labels) => labels[0] === RUNNING);
    await menu.click('Quit');
    expect(await d.kelo.exited).toEqual({ code: 0, signal: null });
    expect(await d.held()).toEqual([]);
  });

  it('a restarted screen saver gets the inhibition back, and Quit still ends Kelo', async () => {
    const { desktop: d, menu } = await kelo.ready();
    await menu.clickIn('Keep awake for...', '1 hour');
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);

    await d.screenSaverUp(false);
    await heldBecomes(d, [SYSTEM_INHIBITOR]);
    await menuShows(menu, 'the run going on', (labels) => labels[0] === RUNNING);

    await d.screenSaverUp(true);
    const back = Date.now();
    await heldBecomes(d, [SYSTEM_INHIBITOR, DISPLAY_INHIBITOR], 1000);
    console.log(`the inhibition was back ${Date.now() - back} ms after the screen saver`);

    await menu.click('Quit');
    expect(await d.kelo.exited).toEqual({ code: 0, signal: null });
    expect(await d.held()).toEqual([]);
  });
});
