// Kelo beside the floor (a bare tray icon with an empty web view) and, where installed, the
// Debian package caffeine. Run through bench/run.sh, which builds what this needs.
import { cpus } from 'node:os';
import { join, resolve } from 'node:path';

import { liveDesktops, type BenchTools } from './bench-desktop';
import { MENU_CALL_WINDOW_MS, menuCallCounts, renderMenuCalls } from './menu-calls';
import { sessionSample, startupSample, type SessionSample, type StartupSample } from './measure';
import { loadAverage } from './proc-tree';
import { residentRun } from './resident-run';
import { nativeScan } from './services-benchmark';
import { medianOf, renderTable, type Row } from './table';
import { targets, type Target } from './targets';

interface Options {
  buildDir: string;
  toolsDir: string;
  keloBinary: string;
  programs: string[];
  programsGiven: boolean;
  runs: number;
  sessions: number;
  windowSeconds: number;
  longMinutes: number;
  menuCalls: boolean;
  resident: boolean;
  keloSingle: string | undefined;
  runsGiven: boolean;
}

const usage = `usage: run.sh [--runs N] [--sessions N] [--window SECONDS] [--ten-minutes | --minutes M]
              [--programs kelo,floor,caffeine] [--kelo PATH]
       run.sh --menu-calls [--runs N] [--kelo PATH]
       run.sh --resident [--runs N] [--kelo PATH] [--kelo-single PATH]
                         [--programs kelo,kelo-single,caffeine]
  --runs      launches for start-up time and start-up memory (default 5)
  --sessions  long runs for idle cost, bridge figures and late memory (default 3)
  --window    length of each idle window (default 60)
  --minutes   when the late memory is read, in minutes after start-up (default: when Kelo's
              countdown window has ended, 2 windows + 40 s); --ten-minutes is --minutes 10
  --kelo      the Kelo executable to measure (default: BUILD_DIR/host/kelo)
  --menu-calls  only count Kelo's bridge calls per tray menu click, by name (--runs rounds, default 5)
  --resident  the resident Kelo beside the single-process build (--kelo-single) and caffeine:
              memory at rest and around the popover, tray click to painted page, idle cost
              (--runs launches per program, default 3)`;

function parseOptions(argv: string[]): Options {
  const buildDir = resolve(process.env['KELO_BUILD_DIR'] ?? 'build/bench');
  const options: Options = {
    buildDir,
    toolsDir: resolve(process.env['KELO_BENCH_TOOLS_DIR'] ?? join(buildDir, 'bench-tools')),
    keloBinary: join(buildDir, 'host/kelo'),
    programs: ['kelo', 'floor', 'caffeine'],
    programsGiven: false,
    runs: 5,
    sessions: 3,
    windowSeconds: 60,
    longMinutes: 0,
    menuCalls: false,
    resident: false,
    keloSingle: undefined,
    runsGiven: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const value = () => {
      const next = argv[++i];
      if (next === undefined) throw new Error(`${flag} needs a value\n${usage}`);
      return next;
    };
    const count = () => {
      const n = Number(value());
      if (!Number.isFinite(n) || n <= 0) throw new Error(`${flag} needs a positive number`);
      return n;
    };
    if (flag === '--runs') {
      options.runs = Math.round(count());
      options.runsGiven = true;
    } else if (flag === '--sessions') options.sessions = Math.round(count());
    else if (flag === '--window') options.windowSeconds = count();
    else if (flag === '--minutes') options.longMinutes = count();
    else if (flag === '--ten-minutes') options.longMinutes = 10;
    else if (flag === '--programs') {
      options.programs = value().split(',');
      options.programsGiven = true;
    } else if (flag === '--kelo') options.keloBinary = resolve(value());
    else if (flag === '--menu-calls') options.menuCalls = true;
    else if (flag === '--resident') options.resident = true;
    else if (flag === '--kelo-single') options.keloSingle = resolve(value());
    else throw new Error(`unknown option ${flag}\n${usage}`);
  }
  if (!options.resident && !options.programs.includes('kelo'))
    throw new Error('--programs must include kelo');
  // By default every program's late memory is read when Kelo's countdown window has ended.
  if (options.longMinutes === 0) options.longMinutes = (2 * options.windowSeconds + 40) / 60;
  return options;
}

function log(text: string): void {
  process.stderr.write(`[bench ${new Date().toISOString().slice(11, 19)}] ${text}\n`);
}

async function main(): Promise<void> {
  const options = parseOptions(process.argv.slice(2));
  const tools: BenchTools = {
    fakeDesktop: join(options.buildDir, 'tests/fakes/kelo-fake-desktop'),
    trayProbe: join(options.toolsDir, 'kelo-bench-tray-probe'),
  };
  if (options.resident) {
    await residentRun(
      {
        keloBinary: options.keloBinary,
        keloSingleBinary: options.keloSingle,
        runs: options.runsGiven ? options.runs : 3,
        ...(options.programsGiven && { programs: options.programs }),
      },
      {
        ...tools,
        menuSender: join(options.toolsDir, 'kelo-bench-menu-sender'),
        screenProbe: join(options.toolsDir, 'kelo-bench-screen-probe'),
      },
      log,
    );
    return;
  }
  const programs = targets(
    options.programs,
    options.keloBinary,
    join(options.toolsDir, 'kelo-bench-floor'),
  );
  if (options.menuCalls) {
    const [kelo] = targets(['kelo'], options.keloBinary, '');
    if (!kelo) throw new Error('no kelo target');
    const counts = await menuCallCounts(kelo, tools, options.runs, log);
    process.stdout.write(
      `Bridge calls within ${MENU_CALL_WINDOW_MS / 1000} s of each tray menu click, by name ` +
        `(median over ${options.runs} rounds; "idle" is the same window without a click)\n` +
        `kelo: ${options.keloBinary}\n\n${renderMenuCalls(counts)}\n`,
    );
    return;
  }
  const loadBefore = loadAverage();
  const startedAt = new Date();

  const startups = new Map<string, StartupSample[]>();
  const sessions = new Map<string, SessionSample[]>();
  // A program that cannot be measured (no tray item, say) loses its column, not the table.
  const failed = (program: Target, error: unknown) => {
    if (program.isKelo) throw error;
    program.skipped = `failed: ${error instanceof Error ? error.message : String(error)}`;
    startups.delete(program.name);
    sessions.delete(program.name);
    log(`${program.name}: ${program.skipped}`);
  };
  for (const program of programs.filter((p) => !p.skipped)) {
    const samples: StartupSample[] = [];
    try {
      // The first launch reads the program's files from disk; whichever program came first would
      // pay for that alone. Every program gets one launch that is not counted.
      log(`${program.name}: start-up warm-up (not counted)`);
      await startupSample(program, tools);
      for (let run = 1; run <= options.runs; run++) {
        log(`${program.name}: start-up ${run}/${options.runs}`);
        samples.push(await startupSample(program, tools));
        log(`  ${samples.at(-1)?.startupMs} ms, ${samples.at(-1)?.memory.totalMb.toFixed(1)} MB`);
      }
      startups.set(program.name, samples);
    } catch (error) {
      failed(program, error);
    }
  }
  for (const program of programs.filter((p) => !p.skipped)) {
    const samples: SessionSample[] = [];
    try {
      for (let run = 1; run <= options.sessions; run++) {
        log(`${program.name}: long run ${run}/${options.sessions}`);
        samples.push(await sessionSample(program, tools, options));
        log(`  ${JSON.stringify(samples.at(-1))}`);
      }
      sessions.set(program.name, samples);
    } catch (error) {
      failed(program, error);
    }
  }
  log('services benchmark');
  const native = nativeScan(
    join(options.buildDir, 'tests/services/benchmarks/kelo_services_benchmark'),
  );

  const names = programs.map((p) => p.name);
  const startupRow = (pick: (s: StartupSample) => number) =>
    names.map((n) => medianOf(startups.get(n) ?? [], pick));
  const sessionRow = (pick: (s: SessionSample) => number | undefined) =>
    names.map((n) => medianOf(sessions.get(n) ?? [], pick));
  const keloOnly = (value: number) => names.map((n) => (n === 'kelo' ? value : Number.NaN));
  const verdict = (met: boolean, known: boolean) =>
    known ? (met ? 'met' : 'NOT met') : 'no floor';
  const within = (limit: number) => (kelo: number, floor: number) =>
    `<= ${limit}x floor: ${verdict(kelo / floor <= limit, Number.isFinite(floor))}`;
  const lateMinutes = medianOf(sessions.get('kelo') ?? [], (s) => s.longMinutes);
  const rows: Row[] = [
    {
      label: 'start-up to menu attached, ms',
      values: startupRow((s) => s.startupMs),
      digits: 0,
      target: within(1.3),
    },
    {
      label: 'PSS after start-up, MB',
      values: startupRow((s) => s.memory.totalMb),
      digits: 1,
      target: within(1.15),
    },
    {
      label: '  resident pages counted once, MB',
      values: startupRow((s) => s.memory.uniqueMb),
      digits: 1,
      target: within(1.15),
    },
    { label: 'processes after start-up', values: startupRow((s) => s.memory.processes), digits: 0 },
    {
      label: `PSS after ${lateMinutes.toFixed(1)} min, MB (kelo: run counting down, watcher polling)`,
      values: sessionRow((s) => s.longMemory.totalMb),
      digits: 1,
      target: within(1.15),
    },
    {
      label: '  resident pages counted once, MB',
      values: sessionRow((s) => s.longMemory.uniqueMb),
      digits: 1,
      target: within(1.15),
    },
    {
      label: `idle CPU over ${options.windowSeconds} s, % of a core`,
      values: sessionRow((s) => s.idle.cpuPercent),
      digits: 3,
      target: (k, f) => `<= floor + 0.05: ${verdict(k - f <= 0.05, Number.isFinite(f))}`,
    },
    {
      label: `idle wake-ups/s over ${options.windowSeconds} s`,
      values: sessionRow((s) => s.idle.wakeupsPerSecond),
      digits: 1,
      target: (k) => `< 3: ${k < 3 ? 'met' : 'NOT met'}`,
    },
    {
      label: 'countdown + watcher CPU, % of a core',
      values: sessionRow((s) => s.countdown?.cpuPercent),
      digits: 3,
    },
    {
      label: 'countdown + watcher wake-ups/s',
      values: sessionRow((s) => s.countdown?.wakeupsPerSecond),
      digits: 1,
    },
    {
      label: 'bridge round trip check_caffeinate_status, ms',
      values: sessionRow((s) => s.roundTrip?.medianMs),
      digits: 3,
      target: (k) => `< 1 ms: ${k < 1 ? 'met' : 'NOT met'}`,
    },
    {
      label: '  same, 95th percentile, ms',
      values: sessionRow((s) => s.roundTrip?.p95Ms),
      digits: 3,
    },
    {
      label: 'get_installed_and_running 1,000 bundles, bridge, cold, ms',
      values: sessionRow((s) => s.scan?.coldMs),
      digits: 1,
    },
    {
      label: 'get_installed_and_running 1,000 bundles, bridge, cached, ms',
      values: sessionRow((s) => s.scan?.cachedMs),
      digits: 2,
    },
    {
      label: 'same scan in the services benchmark, cold, ms',
      values: keloOnly(native?.coldMs ?? Number.NaN),
      digits: 2,
    },
    {
      label: 'same scan in the services benchmark, cached, ms',
      values: keloOnly(native?.cachedMs ?? Number.NaN),
      digits: 4,
    },
    {
      label: 'scan of 500 desktop entries with icons, cold, ms',
      values: keloOnly(native?.entriesColdMs ?? Number.NaN),
      digits: 1,
    },
    {
      label: 'are_apps_running, 20 entries, 500 processes, ms',
      values: keloOnly(native?.entriesCheckMs ?? Number.NaN),
      digits: 2,
      target: (k) => `a few ms: ${k <= 5 ? 'met' : 'NOT met'}`,
    },
    {
      label: "  same against this machine's processes, ms",
      values: keloOnly(native?.entriesCheckHereMs ?? Number.NaN),
      digits: 2,
    },
  ];

  const out: string[] = [];
  out.push(
    `Kelo benchmark, ${startedAt.toISOString()} (${options.runs} launches, ${options.sessions} long runs per program)`,
  );
  out.push(`kelo: ${options.keloBinary}`);
  out.push(
    `load average (1, 5, 15 min) before: ${loadBefore}, after: ${loadAverage()}; ${cpus().length} cores`,
  );
  for (const p of programs.filter((t) => t.skipped))
    out.push(`${p.name}: ${p.skipped}; its column is left empty`);
  out.push('');
  out.push(renderTable(names, rows));
  out.push('');
  out.push(
    'Start-up runs from process start until the tray item has an image and a menu with rows (the floor attaches its',
  );
  out.push(
    "menu when its empty page has loaded; Kelo's UI attaches it after the first status and locale answers), after",
  );
  out.push('one uncounted launch per program that brings its files into the page cache. Memory is');
  out.push(
    'the PSS sum over the process and all its descendants; PSS shrinks while other programs on the machine map',
  );
  out.push(
    "the same libraries, so the tree's resident pages counted once are shown too. CPU and wake-ups (voluntary + involuntary context",
  );
  out.push(
    'switches) are summed over every thread of that tree. Each figure is the median over the runs.',
  );
  process.stdout.write(`${out.join('\n')}\n`);
}

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    void Promise.all([...liveDesktops].map((desktop) => desktop.stop())).finally(() =>
      process.exit(130),
    );
  });
}

main().then(
  () => process.exit(0),
  (error: unknown) => {
    process.stderr.write(
      `bench: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}\n`,
    );
    process.exit(1);
  },
);
