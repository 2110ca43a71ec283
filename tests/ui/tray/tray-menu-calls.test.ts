import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Rejection } from '../fakes/fake-host';
import { settle } from '../support/host-setup';
import { DURATIONS_EN } from '../../support/menu-texts';
import { TrayFixture, type TrayOptions } from './tray-fixture';

const APPS = ['/Applications/Safari.app', '/Applications/Mail.app'];
const AWAKE = 'icons/kelo/kelo-awake/icon.ico';
const NO_SERVICE =
  'No power management service answered: logind or the screen saver service is missing.';

let tray: TrayFixture | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  // Local time, so that the end time in the tooltip reads the same in every time zone.
  vi.setSystemTime(new Date(2025, 2, 3, 9, 0));
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  tray?.dispose();
  tray = undefined;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

/**
 * The menu, tray and app calls sent from `from` on, one line each: what was set on which row (by
 * id, or by its text for rows without one), as they would be read in a host log.
 */
function sentSince(t: TrayFixture, from: number, labels: Map<number, string>): string[] {
  for (const row of t.menus.all())
    if (!labels.has(row.rid)) labels.set(row.rid, row.id ?? row.text);
  const label = (rid: unknown) => labels.get(rid as number) ?? `row ${String(rid)}`;
  return t.host.calls
    .slice(from)
    .filter(({ name }) => /^(menu|tray|app)\./.test(name))
    .map(({ name, args }) => {
      const change = name.replace(/^menu\./, '');
      switch (name) {
        case 'menu.setText':
          return `${change} ${label(args['rid'])}: ${String(args['text'])}`;
        case 'menu.setChecked':
          return `${change} ${label(args['rid'])}: ${String(args['checked'])}`;
        case 'menu.setEnabled':
          return `${change} ${label(args['rid'])}: ${String(args['enabled'])}`;
        case 'menu.setIcon':
          return `${change} ${label(args['rid'])}: ${String(args['icon'])}`;
        case 'menu.insert': {
          const item = args['item'] as { text: string; checked?: boolean };
          const mark = item.checked === undefined ? '' : ` (checked: ${String(item.checked)})`;
          return `insert ${item.text}${mark}`;
        }
        case 'menu.remove':
          return `remove ${label(args['item'])}`;
        case 'tray.setIcon':
          return `${name}: ${String(args['path']).replace('/opt/kelo/resources/', '')}`;
        case 'tray.setTitle':
          return `${name}: ${String(args['title'])}`;
        case 'app.resolveResource':
          return `${name}: ${String(args['path'])}`;
        default:
          return name;
      }
    });
}

interface Case {
  readonly options?: TrayOptions;
  /** Brings the menu to the state the change starts from; its calls are not counted. */
  readonly before?: (t: TrayFixture) => void | Promise<void>;
  readonly change: (t: TrayFixture) => void | Promise<void>;
  readonly sent: string[];
}

const refuseStarts: TrayOptions['before'] = ({ host, notices }) => {
  host.handle('start_caffeinate', () => {
    throw new Rejection({ AssertionCreationFailed: { code: 0xe00002c7 | 0 } });
  });
  notices.hasService = false;
};

const ON_MAINS = { available: true, onBattery: false, percentage: 80 } as const;

const CASES: Record<string, Case> = {
  'ticking "Prevent display sleep" off with nothing running': {
    change: (t) => t.menus.click('keep-display-on'),
    sent: ['setChecked keep-display-on: false'],
  },
  'ticking "Prevent display sleep" on again': {
    options: { stored: { keepDisplayOn: false } },
    change: (t) => t.menus.click('keep-display-on'),
    sent: ['setChecked keep-display-on: true'],
  },
  'ticking "Launch at login"': {
    change: (t) => t.menus.click('launch-at-login'),
    sent: ['setChecked launch-at-login: true'],
  },
  'ticking "Notify when a run ends" off': {
    change: (t) => t.menus.click('notify-when-run-ends'),
    sent: ['setChecked notify-when-run-ends: false'],
  },
  'ticking "Notify when a run ends" on again': {
    options: { stored: { notifyWhenRunEnds: false } },
    change: (t) => t.menus.click('notify-when-run-ends'),
    sent: ['setChecked notify-when-run-ends: true'],
  },
  'ticking "Stop below 20% battery" off': {
    options: { battery: ON_MAINS },
    change: (t) => t.menus.click('stop-on-low-battery'),
    sent: ['setChecked stop-on-low-battery: false'],
  },
  'a battery turning up': {
    change: (t) => t.battery.set(ON_MAINS),
    sent: ['insert Stop below 20% battery (checked: true)'],
  },
  'a battery turning up after "Stop below 20% battery" was turned off without one': {
    before: (t) => t.settings.update({ stopOnLowBattery: false }),
    change: (t) => t.battery.set(ON_MAINS),
    sent: ['insert Stop below 20% battery (checked: false)'],
  },
  'the battery going away': {
    options: { battery: ON_MAINS },
    change: (t) => t.battery.set({ available: false }),
    sent: ['remove stop-on-low-battery'],
  },
  'the charger unplugged and the charge falling': {
    options: { battery: ON_MAINS },
    change: (t) => t.battery.set({ onBattery: true, percentage: 35 }),
    sent: [],
  },
  'a run started from the toggle': {
    change: (t) => t.menus.click('toggle'),
    sent: [
      'setText status: Kelo is running',
      'setIcon status: NSImageNameStatusAvailable',
      'setText toggle: Stop Kelo',
      `app.resolveResource: ${AWAKE}`,
      `tray.setIcon: ${AWAKE}`,
      'tray.setTitle: Kelo is running',
    ],
  },
  'a one-hour run, with the time left after half a second': {
    change: async (t) => {
      t.menus.click({ parentId: 'timeout', position: 3 });
      await t.advance(500);
    },
    sent: [
      'setText status: Kelo is running',
      'setIcon status: NSImageNameStatusAvailable',
      'setText toggle: Stop Kelo',
      `app.resolveResource: ${AWAKE}`,
      `tray.setIcon: ${AWAKE}`,
      'tray.setTitle: Kelo is running',
      'insert Time left: 1h 0s',
      'tray.setTitle: Kelo is running\nTime left: 1h 0s\nEnds at 10:00\u202FAM',
    ],
  },
  'a one-hour run stopped from the toggle': {
    before: async (t) => {
      t.menus.click({ parentId: 'timeout', position: 3 });
      await t.advance(500);
    },
    change: (t) => t.menus.click('toggle'),
    sent: [
      'setText status: Kelo is not running',
      'setIcon status: NSImageNameStatusNone',
      'setText toggle: Start Kelo',
      'remove remaining',
      // The asleep image was resolved at start.
      'tray.setIcon: icons/kelo/kelo-asleep/icon.ico',
      'tray.setTitle: Kelo is not running',
    ],
  },
  'the first watched application': {
    change: (t) => t.settings.update({ appsToWatch: APPS.slice(0, 1) }),
    sent: [
      'setText toggle: Stop monitoring apps',
      ...DURATIONS_EN.map((row) => `setEnabled ${row}: false`),
      'insert Stop monitoring apps to choose a duration',
      'insert Monitoring 1 App',
    ],
  },
  'a second watched application': {
    before: (t) => t.settings.update({ appsToWatch: APPS.slice(0, 1) }),
    change: (t) => t.settings.update({ appsToWatch: APPS }),
    sent: ['setText watcher: Monitoring 2 Apps'],
  },
  'the watched list cleared': {
    before: (t) => t.settings.update({ appsToWatch: APPS }),
    change: (t) => t.settings.update({ appsToWatch: [] }),
    sent: [
      'setText toggle: Start Kelo',
      ...DURATIONS_EN.map((row) => `setEnabled ${row}: true`),
      'remove Stop monitoring apps to choose a duration',
      'remove watcher',
    ],
  },
  'a failed start the desktop could not show': {
    options: { before: refuseStarts },
    change: (t) => t.menus.click('toggle'),
    sent: [
      `tray.setTitle: Kelo is not running\nKelo could not keep the computer awake\n${NO_SERVICE}`,
    ],
  },
};

describe('what a change sends to the host', () => {
  it.each(Object.entries(CASES))('%s', async (_, { options, before, change, sent }) => {
    const t = (tray = await TrayFixture.start(options));
    await t.advance(500);
    await before?.(t);
    await t.advance(500);
    const labels = new Map<number, string>();
    const from = t.host.calls.length;
    sentSince(t, from, labels);

    await change(t);
    await settle();
    expect(sentSince(t, from, labels).sort()).toEqual([...sent].sort());
  });

  it('relabels each row once on a language switch and sends nothing else', async () => {
    const t = (tray = await TrayFixture.start({ stored: { appsToWatch: APPS.slice(0, 1) } }));
    await t.advance(500);
    const labels = new Map<number, string>();
    const from = t.host.calls.length;
    sentSince(t, from, labels);
    const textsBefore = new Map(t.menus.all().map((row) => [row.rid, row.text]));

    t.host.emit('locale-changed', 'fr-FR');
    await settle();
    const sent = sentSince(t, from, labels);
    expect(sent.filter((line) => !line.startsWith('setText '))).toEqual([
      'tray.setTitle: Kelo arrêté',
    ]);
    const relabelled = sent.filter((line) => line.startsWith('setText '));
    expect(new Set(relabelled.map((line) => line.split(':')[0])).size).toBe(relabelled.length);
    // Every row whose text differs in French, and none other ("10 minutes" stays).
    const changed = t.menus.all().filter((row) => textsBefore.get(row.rid) !== row.text);
    expect(relabelled.sort()).toEqual(
      changed.map((row) => `setText ${labels.get(row.rid) ?? ''}: ${row.text}`).sort(),
    );
    expect(t.menus.outline()).toEqual([
      '(Kelo arrêté)',
      '(1 appli active)',
      '---',
      'Arrêter la surv.',
      'Rester éveillé...',
      'Pendant l\u2019usage des applis...',
      'Automatiquement',
      '---',
      'Réglages',
      '---',
      'Ce qui maintient cet ordinateur éveillé',
      '---',
      'À propos de kelo',
      'Quitter',
    ]);
  });

  it('names one watched application in the singular and others in the plural, in each language', async () => {
    const t = (tray = await TrayFixture.start());
    const texts: string[] = [];
    for (const language of ['en-US', 'de-DE', 'fr-FR']) {
      t.host.emit('locale-changed', language);
      for (const count of [1, 2, 5]) {
        t.settings.update({
          appsToWatch: Array.from({ length: count }, (_, i) => `/Applications/App ${i}.app`),
        });
        await settle();
        texts.push(t.menus.row('watcher').text);
      }
    }
    expect(texts).toEqual([
      'Monitoring 1 App',
      'Monitoring 2 Apps',
      'Monitoring 5 Apps',
      'Überwache 1 App',
      'Überwache 2 Apps',
      'Überwache 5 Apps',
      '1 appli active',
      '2 applis actives',
      '5 applis actives',
    ]);
    t.settings.update({ appsToWatch: [] });
    await settle();
    expect(t.menus.outline()).toEqual([
      '(Kelo arrêté)',
      '---',
      'Démarrer Kelo',
      'Rester éveillé...',
      'Pendant l\u2019usage des applis...',
      'Automatiquement',
      '---',
      'Réglages',
      '---',
      'Ce qui maintient cet ordinateur éveillé',
      '---',
      'À propos de kelo',
      'Quitter',
    ]);
  });
});
