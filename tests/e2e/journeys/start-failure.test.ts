import { describe, expect, it } from 'vitest';

import { keloForEachTest } from '../harness/kelo-for-each-test';
import { waitFor } from '../harness/processes';

const CONSOLE_LINE = 'Failed to toggle caffeinate: AssertionCreationFailed (code 0xe00002c7)';

describe('a start the desktop cannot grant', () => {
  const kelo = keloForEachTest();

  it('is told in a desktop notification where the desktop has a notification service', async () => {
    const {
      desktop: d,
      item,
      menu,
    } = await kelo.ready({ fake: ['--no-logind', '--notifications'] });

    await menu.click('Start Kelo');
    const notices = await waitFor('the notice', async () => {
      const shown = await d.notices();
      return shown.length ? shown : undefined;
    });
    expect(notices).toEqual([
      'Kelo|Kelo could not keep the computer awake|' +
        'No power management service answered: logind or the screen saver service is missing.',
    ]);
    expect(await d.held()).toEqual([]);
    expect(await item.tooltip()).toBe('Kelo is not running');
    await d.kelo.lineMatching(new RegExp(CONSOLE_LINE.replace(/[()]/g, '\\$&')));
    expect(d.kelo.output.join('\n')).not.toContain('[object Object]');
  });

  it('is told in the icon’s tooltip, in the system language, where there is none', async () => {
    const {
      desktop: d,
      item,
      menu,
      labels,
    } = await kelo.ready({
      fake: ['--no-logind'],
      lang: 'de_DE.UTF-8',
    });
    expect(labels.at(-1)).toBe('Beenden');

    await menu.click('Kelo starten');
    const expected =
      'Kelo läuft nicht\nKelo konnte den Computer nicht wach halten\n' +
      'Kein Energieverwaltungsdienst hat geantwortet: logind oder der Bildschirmschoner-Dienst fehlt.';
    let last = '';
    await waitFor('the tooltip to tell', async () => {
      last = await item.tooltip();
      return last === expected ? true : undefined;
    }).catch((error: Error) => {
      throw new Error(`${error.message}; tooltip: ${JSON.stringify(last)}`);
    });
    await d.kelo.lineMatching(/the desktop did not show a notice/);
  });
});
