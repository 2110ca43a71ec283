import { cpus } from 'node:os';

import { loadAverage } from './proc-tree';
import {
  residentSample,
  type ResidentSample,
  type ResidentTarget,
  type ResidentTools,
} from './resident';
import { RESIDENT_NOTES, renderResident } from './resident-report';
import { targets } from './targets';

export interface ResidentOptions {
  keloBinary: string;
  /** The single-process build to compare with; its column stays empty without it. */
  keloSingleBinary: string | undefined;
  runs: number;
  /** Which of kelo, kelo-single and caffeine to run (default all). */
  programs?: string[];
}

function residentTargets(options: ResidentOptions): ResidentTarget[] {
  const [caffeine] = targets(['caffeine'], '', '');
  if (!caffeine) throw new Error('no caffeine target');
  const all: ResidentTarget[] = [
    { name: 'kelo', command: options.keloBinary, args: [], isKelo: true, kind: 'resident' },
    {
      name: 'kelo-single',
      command: options.keloSingleBinary ?? '',
      args: [],
      isKelo: true,
      kind: 'single',
      ...(!options.keloSingleBinary && { skipped: 'no --kelo-single PATH given' }),
    },
    { ...caffeine, kind: 'other' },
  ];
  const chosen = options.programs ?? all.map((t) => t.name);
  for (const name of chosen)
    if (!all.some((t) => t.name === name))
      throw new Error(`unknown program "${name}" (kelo, kelo-single, caffeine)`);
  return all.filter((t) => chosen.includes(t.name));
}

/** Every program, run after run, and the table of medians on standard output. */
export async function residentRun(
  options: ResidentOptions,
  tools: ResidentTools,
  log: (text: string) => void,
): Promise<void> {
  const loadBefore = loadAverage();
  const startedAt = new Date();
  const programs = residentTargets(options);
  const samples = new Map<string, ResidentSample[]>();
  for (const program of programs.filter((p) => !p.skipped)) {
    const runs: ResidentSample[] = [];
    const failures: string[] = [];
    for (let run = 1; run <= options.runs; run++) {
      log(`${program.name}: run ${run}/${options.runs}`);
      try {
        runs.push(await residentSample(program, tools, log));
      } catch (error) {
        // Kelo is the point; another program's failed run is left out of its medians.
        if (program.kind === 'resident') throw error;
        failures.push(error instanceof Error ? error.message : String(error));
        log(`${program.name}: run ${run} failed: ${failures.at(-1)}`);
      }
    }
    samples.set(program.name, runs);
    if (failures.length)
      program.skipped = `${failures.length} of ${options.runs} runs failed, first: ${failures[0]}`;
  }
  const out = [
    `Kelo resident benchmark, ${startedAt.toISOString()} (${options.runs} runs per program)`,
    `kelo: ${options.keloBinary}`,
    `kelo-single: ${options.keloSingleBinary ?? '-'}`,
    `load average (1, 5, 15 min) before: ${loadBefore}, after: ${loadAverage()}; ${cpus().length} cores`,
    ...programs.filter((p) => p.skipped).map((p) => `${p.name}: ${p.skipped}`),
    '',
    renderResident(programs, samples),
    '',
    RESIDENT_NOTES,
  ];
  process.stdout.write(`${out.join('\n')}\n`);
}
