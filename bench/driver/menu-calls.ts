import { dbusCall, replyStrings } from '../../tests/e2e/harness/dbus';
import { PanelMenu } from '../../tests/e2e/harness/panel-menu';
import { sleep, type Child } from '../../tests/e2e/harness/processes';
import { BenchDesktop, type BenchTools } from './bench-desktop';
import { median } from './stats';
import type { Target } from './targets';

/** How long after a click its bridge calls are counted. */
export const MENU_CALL_WINDOW_MS = 3000;

/** What happens at the start of a counted window: nothing, or one click on a tray menu row. */
interface Scenario {
  label: string;
  act: (menu: PanelMenu) => Promise<void>;
}

const SCENARIOS: readonly Scenario[] = [
  { label: 'idle', act: () => Promise.resolve() },
  {
    label: 'Prevent display sleep',
    act: (menu) => menu.clickIn('Preferences', 'Prevent display sleep'),
  },
  { label: '1 hour', act: (menu) => menu.clickIn('Keep awake for...', '1 hour') },
  { label: 'Stop Kelo', act: (menu) => menu.click('Stop Kelo') },
];

/** Bridge calls by name in each window of a scenario, one map per round. */
export type MenuCallCounts = Map<string, Map<string, number>[]>;

// The resident names each of the controller's calls on its error stream in this category.
const CALLS_LOGGING = { QT_LOGGING_RULES: 'kelo.calls.debug=true' };
const CALL_LINE = /^kelo\.calls: (\S+)$/;

async function trayService(desktop: BenchDesktop): Promise<string> {
  const reply = await dbusCall(
    desktop.sessionBus,
    'org.kde.StatusNotifierWatcher',
    '/app/kelo/FakeDesktop',
    'app.kelo.FakeDesktop.Items',
  );
  return (replyStrings(reply)[0] ?? '').split('/')[0] ?? '';
}

async function countedWindow(kelo: Child, act: () => Promise<void>): Promise<Map<string, number>> {
  const from = kelo.output.length;
  await act();
  await sleep(MENU_CALL_WINDOW_MS);
  const counts = new Map<string, number>();
  for (const line of kelo.output.slice(from)) {
    const name = CALL_LINE.exec(line)?.[1];
    if (name) counts.set(name, (counts.get(name) ?? 0) + 1);
  }
  return counts;
}

/**
 * One Kelo on a fresh desktop; per round, the calls its controller makes within 3 s of each
 * scenario's start, counted by name. Kelo's own menu rows are clicked over dbusmenu.
 */
export async function menuCallCounts(
  target: Target,
  tools: BenchTools,
  rounds: number,
  log: (text: string) => void,
): Promise<MenuCallCounts> {
  const desktop = new BenchDesktop(tools);
  try {
    await desktop.bringUp();
    desktop.launch(target.command, target.args, { ...target.env, ...CALLS_LOGGING });
    const ready = await desktop.trayReady();
    const kelo = desktop.program;
    if (!kelo) throw new Error('Kelo did not start');
    // Start-up calls are over well before this.
    await sleep(Math.max(0, ready.at + 5000 - Date.now()));
    const menu = new PanelMenu(desktop.sessionBus, await trayService(desktop));

    const counts: MenuCallCounts = new Map(SCENARIOS.map((s) => [s.label, []]));
    for (let round = 1; round <= rounds; round++) {
      for (const scenario of SCENARIOS) {
        const counted = await countedWindow(kelo, () => scenario.act(menu));
        counts.get(scenario.label)?.push(counted);
        const total = [...counted.values()].reduce((sum, n) => sum + n, 0);
        log(`round ${round}/${rounds}, ${scenario.label}: ${total} calls`);
      }
    }
    return counts;
  } finally {
    await desktop.stop();
  }
}

/** A table of the median count per call name (rows) and scenario (columns). */
export function renderMenuCalls(counts: MenuCallCounts): string {
  const scenarios = [...counts.keys()];
  const names = new Set<string>();
  for (const windows of counts.values())
    for (const window of windows) for (const name of window.keys()) names.add(name);
  const medianOf = (scenario: string, pick: (window: Map<string, number>) => number) =>
    median((counts.get(scenario) ?? []).map(pick));
  const rows: string[][] = [
    ['bridge call', ...scenarios],
    ...[...names]
      .sort()
      .map((name) => [name, ...scenarios.map((s) => String(medianOf(s, (w) => w.get(name) ?? 0)))]),
    [
      'all calls',
      ...scenarios.map((s) =>
        String(medianOf(s, (w) => [...w.values()].reduce((sum, n) => sum + n, 0))),
      ),
    ],
  ];
  const widths = rows[0]?.map((_, column) => Math.max(...rows.map((r) => r[column]?.length ?? 0)));
  return rows
    .map((row) =>
      row
        .map((cell, column) =>
          column === 0 ? cell.padEnd(widths?.[column] ?? 0) : cell.padStart(widths?.[column] ?? 0),
        )
        .join('  '),
    )
    .join('\n');
}
