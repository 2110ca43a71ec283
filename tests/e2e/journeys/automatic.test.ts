import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { buildDir, type CommandChild, type KeloDesktop } from '../harness/desktop';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { DISPLAY_INHIBITOR, SYSTEM_INHIBITOR, heldBecomes, menuShows } from '../harness/journey';
import { holdsFor, waitFor } from '../harness/processes';
import { startOpenbox } from '../harness/x11';

const fakePlayer = join(buildDir, 'tests/fakes/kelo-fake-player');
const MEDIA = [`${SYSTEM_INHIBITOR} for media playing`, `${DISPLAY_INHIBITOR} for media playing`];
const FULL_SCREEN = [
  `${SYSTEM_INHIBITOR} for full-screen window`,
  `${DISPLAY_INHIBITOR} for full-screen window`,
];
const HELD_MEDIA_ROW = '(Kept awake automatically: media playing)';
// The grace after playback pauses; the release comes within it and a busy machine's slack.
const GRACE_MS = 5000;

function storing(settings: Record<string, unknown>): (home: string) => void {
  return (home) => {
    const dir = join(home, '.local/share/app.kelo.Kelo');
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'store.json'), JSON.stringify(settings));
  };
}

/** A media player on the desktop's session bus; `tell` changes what it plays. */
async function player(d: KeloDesktop, name: string, status: string, identity = '') {
  const child: CommandChild = d.startShell(
    'exec "$PLAYER" "$NAME" "$STATUS" ${IDENTITY:+"--identity=$IDENTITY"}',
    { PLAYER: fakePlayer, NAME: name, STATUS: status, IDENTITY: identity },
  );
  await child.lineMatching(/^ready$/);
  let told = 0;
  return {
    async tell(command: string): Promise<void> {
      child.process.stdin?.write(`${command}\n`);
      told += 1;
      await waitFor(`the player's answer to ${command}`, () =>
        child.output.filter((line) => line === 'ok').length >= told ? true : undefined,
      );
    },
    stop: () => child.stop(),
  };
}

async function status(d: KeloDesktop): Promise<Record<string, unknown>> {
  const answer = await d.command(['status', '--json']);
  expect(answer).toMatchObject({ code: 0 });
  return JSON.parse(answer.stdout) as Record<string, unknown>;
}

describe('keeping awake automatically', () => {
  const kelo = keloForEachTest();

  it('holds while media plays, shows it, and lets go after the grace once paused', async () => {
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: storing({ whileMediaPlays: true }),
    });
    const vlc = await player(d, 'vlc.instance42', 'Playing', 'VLC media player');
    await heldBecomes(d, MEDIA);
    await menuShows(menu, 'the automatic row', (l) => l[1] === HELD_MEDIA_ROW);
    // The player's Identity, not its bus name.
    const lastRow = async () => (await menu.submenu('Automatically')).at(-1)?.label;
    await waitFor('the player named', async () =>
      (await lastRow()) === 'Playing: VLC media player' ? true : undefined,
    );
    const rows = (await menu.submenu('Automatically')).map(({ label, checked }) => ({
      label,
      checked,
    }));
    expect(rows).toEqual([
      { label: 'While media plays', checked: true },
      { label: 'While a window is full screen', checked: false },
      { label: 'Only on mains power', checked: false },
      { label: 'Playing: VLC media player', checked: false },
    ]);
    // A player that renames itself is named anew.
    await vlc.tell('identity VLC');
    await waitFor('the renamed player', async () =>
      (await lastRow()) === 'Playing: VLC' ? true : undefined,
    );
    // Commands are counted apart: the automatic hold is no command, and no run of the person.
    expect(await status(d)).toMatchObject({
      running: false,
      commands: [],
      automatic: ['media playing'],
    });

    await vlc.tell('Paused');
    const paused = Date.now();
    await holdsFor('the hold through the grace', async () => (await d.held()).length === 2, 3000);
    await heldBecomes(d, [], GRACE_MS + 10000);
    expect(Date.now() - paused).toBeGreaterThanOrEqual(GRACE_MS - 500);
    await menuShows(menu, 'the row gone', (l) => l[1] === '---');

    // Playing again holds again; the player leaving lets go after the grace.
    await vlc.tell('Playing');
    await heldBecomes(d, MEDIA);
    await vlc.stop();
    await heldBecomes(d, [], GRACE_MS + 10000);
  });

  it("keeps the automatic hold through the person's start and stop", async () => {
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: storing({ whileMediaPlays: true }),
    });
    await player(d, 'mpv', 'Playing');
    await heldBecomes(d, MEDIA);
    expect(await d.command(['start'])).toMatchObject({ code: 0 });
    await heldBecomes(d, [...MEDIA, SYSTEM_INHIBITOR, DISPLAY_INHIBITOR]);
    expect(await d.command(['stop'])).toMatchObject({ code: 0 });
    await heldBecomes(d, MEDIA);
    await menuShows(
      menu,
      'the idle menu with the automatic row',
      (l) =>
        l[0] === '(Kelo is not running)' && l[1] === HELD_MEDIA_ROW && l.includes('Start Kelo'),
    );
    // Turning the rule off lets go at once, without the grace.
    await menu.clickIn('Automatically', 'While media plays');
    await heldBecomes(d, [], 3000);
  });

  it('holds while the active window is full screen under openbox', async () => {
    const { desktop: d } = await kelo.ready({
      prepareHome: storing({ whileFullScreen: true }),
      beforeKelo: startOpenbox,
    });
    const window = d.startShell('exec xmessage -name kelo-video -title kelo-video video');
    const wmctrl = async (action: string): Promise<void> => {
      const { code } = await d.startShell(`exec wmctrl -r kelo-video -b ${action}`).exited;
      if (code !== 0) throw new Error(`wmctrl ${action} ended with ${code}`);
    };
    await waitFor('the window managed', async () => {
      try {
        await wmctrl('add,fullscreen');
        return (await d.held()).length > 0 ? true : undefined;
      } catch {
        return undefined;
      }
    });
    await heldBecomes(d, FULL_SCREEN);
    await wmctrl('remove,fullscreen');
    await heldBecomes(d, [], 5000);
    await window.stop();
  });

  it('holds nothing automatic on battery with "Only on mains power", and holds again on mains', async () => {
    const { desktop: d } = await kelo.ready({
      fake: ['--upower', '--notifications'],
      prepareHome: storing({ whileMediaPlays: true, onlyOnMainsPower: true }),
    });
    await d.setBattery(true, true, 80);
    await player(d, 'vlc', 'Playing');
    await holdsFor('nothing held on battery', async () => (await d.held()).length === 0, 3000);

    await d.setBattery(true, false, 80);
    await heldBecomes(d, MEDIA);
    await d.setBattery(true, true, 80);
    await heldBecomes(d, [], 5000);
    await waitFor('the notice', async () =>
      (await d.notices()).some((n) =>
        n.includes('Kelo no longer keeps the computer awake automatically'),
      )
        ? true
        : undefined,
    );
  });
});
