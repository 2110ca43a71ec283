import {
  COST_WINDOW_S,
  HUMAN_PAUSE_MS,
  KEEP_ALIVE_WAIT_MS,
  RESTING_AFTER_READY_MS,
  type MemoryFigures,
  type ResidentSample,
  type ResidentTarget,
} from './resident';
import { medianOf, renderTable, type Row } from './table';

const RESTING_TARGET_MB = 45;

function memoryRows(
  when: string,
  row: (pick: (s: ResidentSample) => number | undefined) => number[],
  figures: (s: ResidentSample) => MemoryFigures | undefined,
  target?: boolean,
): Row[] {
  return [
    { label: `${when}: processes`, values: row((s) => figures(s)?.processes), digits: 0 },
    {
      label: `${when}: resident pages counted once, MB`,
      values: row((s) => figures(s)?.rssOnceMb),
      digits: 1,
      ...(target && {
        target: (kelo: number) =>
          `<= ${RESTING_TARGET_MB} MB: ${kelo <= RESTING_TARGET_MB ? 'met' : 'NOT met'}`,
      }),
    },
    { label: `${when}: PSS summed, MB`, values: row((s) => figures(s)?.pssMb), digits: 1 },
    {
      label: `${when}: processes mapping libQt6WebEngineCore`,
      values: row((s) => figures(s)?.webEngineProcesses),
      digits: 0,
    },
  ];
}

/** One table: a row per figure, a column per program, each cell the median over the runs. */
export function renderResident(
  programs: ResidentTarget[],
  samples: Map<string, ResidentSample[]>,
): string {
  const names = programs.map((p) => p.name);
  const row = (pick: (s: ResidentSample) => number | undefined) =>
    names.map((n) => medianOf(samples.get(n) ?? [], pick));
  // The single-process build has no popover process to start: cold is the same click.
  const coldRow = programs.map((p) =>
    medianOf(samples.get(p.name) ?? [], (s) => (p.kind === 'single' ? s.preStartedMs : s.coldMs)),
  );
  const rows: Row[] = [
    ...memoryRows(
      `resting, ${RESTING_AFTER_READY_MS / 1000} s after tray ready`,
      row,
      (s) => s.resting,
      true,
    ),
    ...memoryRows('popover shown and hidden, 1 s after', row, (s) => s.afterHide),
    ...memoryRows(
      `popover hidden again ${KEEP_ALIVE_WAIT_MS / 1000} s (keep-alive passed)`,
      row,
      (s) => s.afterKeepAlive,
      true,
    ),
    {
      label: `tray click to About on screen, pre-started (menu opened ${HUMAN_PAUSE_MS} ms before), ms`,
      values: row((s) => s.preStartedMs),
      digits: 0,
    },
    {
      label: '  same, shown again 3 s after hiding, ms',
      values: row((s) => s.againMs),
      digits: 0,
    },
    {
      label: 'tray click to About on screen, cold (no popover process), ms',
      values: coldRow,
      digits: 0,
    },
    {
      label: `resting wake-ups/s over ${COST_WINDOW_S} s`,
      values: row((s) => s.restingCost.wakeupsPerSecond),
      digits: 1,
    },
    {
      label: `resting CPU over ${COST_WINDOW_S} s, % of a core`,
      values: row((s) => s.restingCost.cpuPercent),
      digits: 3,
    },
    {
      label: `1-hour countdown wake-ups/s over ${COST_WINDOW_S} s`,
      values: row((s) => s.countdownCost?.wakeupsPerSecond),
      digits: 1,
    },
    {
      label: `1-hour countdown CPU over ${COST_WINDOW_S} s, % of a core`,
      values: row((s) => s.countdownCost?.cpuPercent),
      digits: 3,
    },
  ];
  return renderTable(names, rows);
}

export const RESIDENT_NOTES = `Each program runs on a fresh private desktop per run (Xvfb, private buses, fake desktop
services); each cell is the median over the runs. Memory covers the program and all its
descendants: "counted once" is every resident page of the tree once (pagemap, needs root), PSS
is summed over the tree. The tray click is sent over dbusmenu by a helper that stays on the bus
and is timed from when the click leaves it until the X server's screen shows the About page's
own pixels (a probe reads the screen every few ms and keeps each distinct picture, which is
compared with the page as its renderer draws it); the progress lines also give when the page
said it painted, by its own clock. "Pre-started" sends
AboutToShow for the root menu first, as a panel does when the menu opens; it is the first show
since start-up, and "shown again" repeats it 3 s after hiding. "Cold" clicks with no popover
process running (the single-process build has none, so its cold figure is its first show). The
countdown is a one-hour run started from the tray menu; caffeine has none.`;
