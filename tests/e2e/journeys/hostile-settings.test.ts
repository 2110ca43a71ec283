import { execFileSync } from 'node:child_process';
import { lstatSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { IDLE_MENU, storeFile, storedSettings } from '../harness/journey';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { waitFor } from '../harness/processes';

const DEFAULTS = {
  launchAtLogin: false,
  keepDisplayOn: true,
  appsToWatch: [],
  notifyWhenRunEnds: true,
  stopOnLowBattery: true,
  whileMediaPlays: false,
  whileFullScreen: false,
  onlyOnMainsPower: false,
  toggleShortcut: '',
};
const nested = (depth: number) =>
  `{"keepDisplayOn": false, "appsToWatch": ${'['.repeat(depth)}${']'.repeat(depth)}}`;

describe('a hostile store.json', () => {
  const kelo = keloForEachTest();

  const files: { what: string; make: (path: string) => void; keptText?: string }[] = [
    {
      what: 'arrays nested 100,000 deep',
      make: (p) => writeFileSync(p, nested(100000)),
      keptText: nested(100000),
    },
    { what: 'a FIFO', make: (p) => execFileSync('mkfifo', [p]) },
    { what: 'a link to /dev/zero', make: (p) => symlinkSync('/dev/zero', p) },
  ];

  it.each(files)(
    '$what: Kelo starts with the defaults and keeps the file aside',
    async ({ make, keptText }) => {
      const { desktop: d, labels } = await kelo.ready({
        prepareHome: (home) => {
          mkdirSync(dirname(storeFile(home)), { recursive: true });
          make(storeFile(home));
        },
      });
      expect(labels).toEqual(IDLE_MENU);
      // Reading the file before Kelo replaced it would block (FIFO) or never end (/dev/zero).
      await waitFor('the file kept aside', () => {
        try {
          return lstatSync(`${storeFile(d.home)}.bad`) ? true : undefined;
        } catch {
          return undefined;
        }
      });
      expect(await storedSettings(d.home)).toEqual(DEFAULTS);
      if (keptText !== undefined)
        expect(readFileSync(`${storeFile(d.home)}.bad`, 'utf8')).toBe(keptText);
    },
  );

  it('a link out of the data folder: read, but its target is never written', async () => {
    const theirs = JSON.stringify({ keepDisplayOn: false });
    const { desktop: d } = await kelo.ready({
      prepareHome: (home) => {
        const target = join(home, 'dotfiles-store.json');
        writeFileSync(target, theirs);
        mkdirSync(dirname(storeFile(home)), { recursive: true });
        symlinkSync(target, storeFile(home));
      },
    });
    // Once Kelo has written its own file in place of the link.
    expect(await storedSettings(d.home, (s) => 'launchAtLogin' in s)).toEqual({
      ...DEFAULTS,
      keepDisplayOn: false,
    });
    expect(lstatSync(storeFile(d.home)).isSymbolicLink()).toBe(false);
    expect(readFileSync(join(d.home, 'dotfiles-store.json'), 'utf8')).toBe(theirs);
  });
});
