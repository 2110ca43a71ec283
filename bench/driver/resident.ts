// The lean resident beside the single-process build and the Debian package caffeine: memory at
// rest and around the popover, time from a tray click to the painted page, and the idle cost.
import { PanelMenu } from '../../tests/e2e/harness/panel-menu';
import { sleep, waitFor } from '../../tests/e2e/harness/processes';
import { BenchDesktop, type BenchTools } from './bench-desktop';
import { MenuSender } from './menu-sender';
import { hidePopover, watchAboutPainted } from './popover-paint';
import { ScreenWatch } from './screen-watch';
import { X11Screen } from '../../tests/e2e/harness/x11';
import { heldCount, measureWindow, trayService } from './measure';
import { processesMapping, treeMemory, treeProcessNames, type IdleCost } from './proc-tree';
import type { Target } from './targets';

/** A program of the side-by-side run; `kind` says which figures apply to it. */
export interface ResidentTarget extends Target {
  /** resident: the tray process starts a popover process; single: one process with the web view. */
  kind: 'resident' | 'single' | 'other';
}

export interface MemoryFigures {
  processes: number;
  /** Every resident page of the tree counted once (NaN without root). */
  rssOnceMb: number;
  pssMb: number;
  /** Processes of the tree that map the web engine's library. */
  webEngineProcesses: number;
}

export interface ResidentSample {
  resting: MemoryFigures;
  restingCost: IdleCost;
  countdownCost?: IdleCost;
  afterHide?: MemoryFigures;
  /** resident only: once the popover's keep-alive has passed. */
  afterKeepAlive?: MemoryFigures;
  /** From the click leaving the panel to the About page painted, ms: the first show. */
  preStartedMs?: number;
  /** The same once more, soon after hiding (the popover process still alive). */
  againMs?: number;
  /** resident only: the popover process was not running at the click. */
  coldMs?: number;
}

/** The benchmark's own programs that the resident figures use. */
export type ResidentTools = BenchTools & { menuSender: string; screenProbe: string };

export const RESTING_AFTER_READY_MS = 10000;
export const COST_WINDOW_S = 30;
/** As long as a person takes from opening the menu to clicking a row. */
export const HUMAN_PAUSE_MS = 600;
/** The popover's keep-alive is 45 s; this is read after it. */
export const KEEP_ALIVE_WAIT_MS = 50000;
/** The second show comes this long after the first was hidden, well within the keep-alive. */
const AGAIN_AFTER_MS = 3000;
const POPOVER_PROCESS = 'kelo-popover';
const WEB_ENGINE_LIBRARY = 'libQt6WebEngineCore';

function memoryFigures(pid: number): MemoryFigures {
  const memory = treeMemory(pid);
  return {
    processes: memory.processes,
    rssOnceMb: memory.uniqueMb,
    pssMb: memory.totalMb,
    webEngineProcesses: processesMapping(pid, WEB_ENGINE_LIBRARY),
  };
}

/** A one-hour run started from the tray menu, the cost while it counts down, then stopped. */
async function countdownCost(desktop: BenchDesktop, menu: PanelMenu, pid: number) {
  await menu.clickIn('Keep awake for...', '1 hour');
  await waitFor('the awake state', async () => ((await heldCount(desktop)) > 0 ? true : undefined));
  const cost = await measureWindow(pid, COST_WINDOW_S);
  await menu.click('Stop Kelo');
  await waitFor('the run to stop', async () =>
    (await heldCount(desktop)) === 0 ? true : undefined,
  );
  return cost;
}

/**
 * Clicks "About kelo" (after opening the menu, when `opening`) and times the page until its own
 * pixels are on the screen.
 */
async function aboutOpens(
  desktop: BenchDesktop,
  tools: ResidentTools,
  sender: MenuSender,
  aboutRow: number,
  opening: boolean,
  log: (text: string) => void,
): Promise<number> {
  if (opening) {
    await sender.aboutToShow(0);
    await sleep(HUMAN_PAUSE_MS);
  }
  const watch = watchAboutPainted(desktop.debugPort);
  await watch.attempted;
  const screen = await ScreenWatch.start(tools.screenProbe, desktop.env);
  const [painted, clickedAt] = await Promise.all([watch.painted, sender.click(aboutRow)]);
  const display = new X11Screen(desktop.env['DISPLAY'] ?? '');
  const window = await waitFor('the popover window', () => display.popoverWindow());
  const onScreenAt = await screen.stop(await display.geometry(window), painted.rendered, clickedAt);
  if (onScreenAt === undefined) throw new Error('the About page never reached the screen');
  // Both clocks are the wall clock of this machine. The page's own clock says when it painted,
  // the screen's pictures when that reached the screen, which is what the person sees.
  const { visibleAt, foundAt, paintedAt } = painted.steps;
  log(
    `  ${opening ? 'menu opened first' : 'cold'}: on screen at ${onScreenAt - clickedAt} ms ` +
      `(page visible at ${visibleAt - clickedAt} ms, About found at ${foundAt - clickedAt} ms, ` +
      `painted by the page's clock at ${paintedAt - clickedAt} ms, ` +
      `the driver heard it at ${painted.at - clickedAt} ms)`,
  );
  return onScreenAt - clickedAt;
}

function popoverRunning(pid: number): boolean {
  return treeProcessNames(pid).includes(POPOVER_PROCESS);
}

/** One launch on a fresh desktop, with every figure that applies to the program. */
export async function residentSample(
  target: ResidentTarget,
  tools: ResidentTools,
  log: (text: string) => void,
): Promise<ResidentSample> {
  const desktop = new BenchDesktop(tools);
  let sender: MenuSender | undefined;
  try {
    await desktop.bringUp();
    desktop.launch(target.command, target.args, target.env);
    const ready = await desktop.trayReady();
    const pid = desktop.program?.process.pid ?? 0;
    await sleep(Math.max(0, ready.at + RESTING_AFTER_READY_MS - Date.now()));
    const sample: ResidentSample = {
      resting: memoryFigures(pid),
      restingCost: await measureWindow(pid, COST_WINDOW_S),
    };
    log(`  resting: ${JSON.stringify(sample.resting)}`);
    if (target.kind === 'other') return sample;

    const service = await trayService(desktop);
    const menu = new PanelMenu(desktop.sessionBus, service);
    sample.countdownCost = await countdownCost(desktop, menu, pid);

    const about = (await menu.rows()).find((row) => row.label === 'About kelo');
    if (!about) throw new Error('no "About kelo" row in the tray menu');
    sender = await MenuSender.start(tools.menuSender, service, '/MenuBar', desktop.env);
    sample.preStartedMs = await aboutOpens(desktop, tools, sender, about.id, true, log);
    await hidePopover(desktop.debugPort);
    await sleep(1000);
    sample.afterHide = memoryFigures(pid);
    log(`  after hiding: ${JSON.stringify(sample.afterHide)}`);
    await sleep(AGAIN_AFTER_MS);
    sample.againMs = await aboutOpens(desktop, tools, sender, about.id, true, log);
    await hidePopover(desktop.debugPort);
    if (target.kind === 'single') return sample;

    await sleep(KEEP_ALIVE_WAIT_MS);
    sample.afterKeepAlive = memoryFigures(pid);
    log(`  after the keep-alive: ${JSON.stringify(sample.afterKeepAlive)}`);
    await waitFor('the popover process to end', () => (popoverRunning(pid) ? undefined : true));
    sample.coldMs = await aboutOpens(desktop, tools, sender, about.id, false, log);
    await hidePopover(desktop.debugPort);
    return sample;
  } catch (error) {
    // What the program said last is where to start.
    const said = desktop.program?.output.slice(-5).join('\n  ') ?? '';
    throw new Error(
      `${error instanceof Error ? error.message : String(error)}${said ? `; it said:\n  ${said}` : ''}`,
      { cause: error },
    );
  } finally {
    await sender?.stop();
    await desktop.stop();
  }
}
