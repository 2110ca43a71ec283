import { describe, expect, it } from 'vitest';

import { dbusCall, printedDict } from '../harness/dbus';
import type { KeloDesktop } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { heldBecomes, menuShows } from '../harness/journey';
import { holdsFor, waitFor } from '../harness/processes';

const ENDED = 'Kelo stopped: the computer may sleep again|The time you set is up.';
const WARNING = 'Kelo stops in 5 minutes|Then the computer may sleep again.';
const NOTICES = ['--notifications', '--notification-actions'];

/** The notices shown so far as "summary|body", without the sending application. */
async function shown(d: KeloDesktop): Promise<string[]> {
  return (await d.notices()).map((notice) => notice.slice(notice.indexOf('|') + 1));
}

async function getStatus(d: KeloDesktop) {
  return printedDict(
    await dbusCall(d.sessionBus, 'app.kelo.Kelo', '/app/kelo/Kelo', 'app.kelo.Kelo1.GetStatus'),
  );
}

describe('notices at the end of a run', () => {
  const kelo = keloForEachTest();

  it('tells when a timed run ends by its time, and says nothing for a run that is stopped', async () => {
    const { desktop: d, menu } = await kelo.ready({ fake: NOTICES });
    expect(await d.command(['start', '3s'])).toMatchObject({ code: 0 });
    await waitFor('the end notice', async () =>
      (await shown(d)).includes(ENDED) ? true : undefined,
    );
    await heldBecomes(d, []);
    await menuShows(menu, 'the idle menu', (l) => l[0] === '(Kelo is not running)');
    expect(await shown(d)).toEqual([ENDED]);
    // A short run gets no warning before its end.
    expect(await d.closedNotices()).toEqual([]);

    expect(await d.command(['start', '3s'])).toMatchObject({ code: 0 });
    await menuShows(menu, 'the run', (l) => l[0] === '(Kelo is running)');
    expect(await d.command(['stop'])).toMatchObject({ code: 0 });
    await heldBecomes(d, []);
    // Past the moment the stopped run would have ended.
    await holdsFor('no second notice', async () => (await shown(d)).length === 1, 4000);
  });

  it('warns 5 minutes before a long run ends, and "1 hour more" extends the run', async () => {
    const { desktop: d } = await kelo.ready({ fake: NOTICES });
    expect(await d.command(['start', '16m'])).toMatchObject({ code: 0 });
    const before = await getStatus(d);
    expect(before).toMatchObject({ running: true, duration: 960 });

    // Eleven minutes pass for the controller, which counts the run down.
    const controller = d.controller();
    await controller.evaluate(`(() => {
      const real = Date.now.bind(Date);
      Date.now = () => real() + 11 * 60 * 1000;
    })()`);
    await waitFor('the warning', async () =>
      (await shown(d)).includes(WARNING) ? true : undefined,
    );
    expect(await d.noticeActions()).toEqual(['extend|1 hour more']);
    // A person picks the action long after the notice came; the test waits as long, for the
    // controller to have the notice's number from the host.
    await waitFor('the warning numbered', async () =>
      (await controller.evaluate<boolean>(
        "typeof keloServices.runEndNotices.warning?.id === 'number'",
      ))
        ? true
        : undefined,
    );

    await d.invokeNoticeAction('extend');
    const extended = await waitFor('the extended run', async () => {
      const status = await getStatus(d);
      // By its length: the extension may start within the second the first run started.
      return status['running'] === true && status['duration'] !== before['duration']
        ? status
        : undefined;
    });
    // The five minutes left and one hour more, less the moments the test took.
    expect(extended['running']).toBe(true);
    expect(extended['duration']).toBeGreaterThan(300 + 3600 - 30);
    expect(extended['duration']).toBeLessThanOrEqual(300 + 3600);
    expect(await shown(d)).toEqual([WARNING]);
  });

  it('withdraws the warning when the run is stopped', async () => {
    const { desktop: d } = await kelo.ready({ fake: NOTICES });
    expect(await d.command(['start', '20m'])).toMatchObject({ code: 0 });
    await d.controller().evaluate(`(() => {
      const real = Date.now.bind(Date);
      Date.now = () => real() + 16 * 60 * 1000;
    })()`);
    await waitFor('the warning', async () =>
      (await shown(d)).some((n) => n.startsWith('Kelo stops in 4 minutes')) ? true : undefined,
    );
    expect(await d.command(['stop'])).toMatchObject({ code: 0 });
    await waitFor('the warning withdrawn', async () =>
      (await d.closedNotices()).some((s) => s.startsWith('Kelo stops in')) ? true : undefined,
    );
  });
});
