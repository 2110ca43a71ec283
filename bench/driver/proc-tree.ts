import { closeSync, openSync, readdirSync, readFileSync, readSync } from 'node:fs';

// Everything here reads /proc; a process or thread that ends while it is read simply drops out.

function read(path: string): string | undefined {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return undefined;
  }
}

function numericEntries(folder: string): number[] {
  try {
    return readdirSync(folder)
      .filter((name) => /^\d+$/.test(name))
      .map(Number);
  } catch {
    return [];
  }
}

function parentAndSession(pid: number): { parent: number; session: number } | undefined {
  const stat = read(`/proc/${pid}/stat`);
  if (!stat) return undefined;
  // The command name may hold spaces and parentheses: the fields after it start at the last ')'.
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { parent: Number(fields[1]), session: Number(fields[3]) };
}

/**
 * The process and all its descendants (the web engine's helpers among them). The measured
 * program leads its own session, so a helper that was handed to init still counts.
 */
function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  const sessionMembers: number[] = [];
  for (const pid of numericEntries('/proc')) {
    const ids = parentAndSession(pid);
    if (ids === undefined) continue;
    children.set(ids.parent, [...(children.get(ids.parent) ?? []), pid]);
    if (ids.session === root) sessionMembers.push(pid);
  }
  const tree = new Set<number>();
  const queue = [root, ...sessionMembers];
  while (queue.length) {
    const pid = queue.shift() as number;
    if (tree.has(pid) || !read(`/proc/${pid}/stat`)) continue;
    tree.add(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return [...tree];
}

/** Proportional set size of one process in kB, from smaps_rollup. */
function pssKb(pid: number): number {
  const rollup = read(`/proc/${pid}/smaps_rollup`);
  const match = rollup && /^Pss:\s+(\d+) kB/m.exec(rollup);
  return match ? Number(match[1]) : 0;
}

const PAGE_BYTES = 4096;

/** Physical frames of the process's resident pages, read from pagemap (needs root). */
function residentFrames(pid: number, into: Set<number>): void {
  const smaps = read(`/proc/${pid}/smaps`);
  if (!smaps) return;
  let fd: number;
  try {
    fd = openSync(`/proc/${pid}/pagemap`, 'r');
  } catch {
    return;
  }
  try {
    let range: [number, number] | undefined;
    for (const line of smaps.split('\n')) {
      const header = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
      if (header) {
        range = [parseInt(header[1], 16), parseInt(header[2], 16)];
        continue;
      }
      const rss = /^Rss:\s+(\d+) kB/.exec(line);
      if (!rss || !range || rss[1] === '0') continue;
      const pages = (range[1] - range[0]) / PAGE_BYTES;
      const buffer = Buffer.alloc(pages * 8);
      const got = readSync(fd, buffer, 0, buffer.length, (range[0] / PAGE_BYTES) * 8);
      for (let offset = 0; offset + 8 <= got; offset += 8) {
        const entry = buffer.readBigUInt64LE(offset);
        if (entry >> 63n === 1n) {
          const frame = Number(entry & ((1n << 55n) - 1n));
          if (frame !== 0) into.add(frame);
        }
      }
    }
  } catch {
    // the process ended while it was read
  } finally {
    closeSync(fd);
  }
}

export interface TreeMemory {
  /** Sum of the proportional set sizes. */
  totalMb: number;
  /**
   * Every resident page of the tree counted once. Unlike PSS this does not shrink when other
   * programs on the machine map the same libraries (other web engine processes do). NaN when
   * pagemap gives no frame numbers (not root).
   */
  uniqueMb: number;
  processes: number;
}

export function treeMemory(root: number): TreeMemory {
  const tree = processTree(root);
  const kb = tree.reduce((sum, pid) => sum + pssKb(pid), 0);
  const frames = new Set<number>();
  for (const pid of tree) residentFrames(pid, frames);
  return {
    totalMb: kb / 1024,
    uniqueMb: frames.size ? (frames.size * PAGE_BYTES) / 1048576 : Number.NaN,
    processes: tree.length,
  };
}

/** Per-thread counters: CPU time on the processor (ns) and context switches. */
export interface ThreadCounters {
  /** The process's and the thread's names, "kelo/QDBusConnection". */
  name: string;
  cpuNs: number;
  switches: number;
}

export type TreeCounters = Map<string, ThreadCounters>;

/** Names (comm) of the processes of the tree, "kelo-popover" and "QtWebEngineProc" among them. */
export function treeProcessNames(root: number): string[] {
  return processTree(root).map((pid) => read(`/proc/${pid}/comm`)?.trim() ?? '?');
}

/** How many processes of the tree have a library whose path holds `library` mapped. */
export function processesMapping(root: number, library: string): number {
  return processTree(root).filter((pid) => read(`/proc/${pid}/maps`)?.includes(library)).length;
}

export function treeCounters(root: number): TreeCounters {
  const counters: TreeCounters = new Map();
  for (const pid of processTree(root)) {
    for (const tid of numericEntries(`/proc/${pid}/task`)) {
      const schedstat = read(`/proc/${pid}/task/${tid}/schedstat`);
      const status = read(`/proc/${pid}/task/${tid}/status`);
      if (!schedstat || !status) continue;
      const voluntary = /^voluntary_ctxt_switches:\s+(\d+)/m.exec(status);
      const involuntary = /^nonvoluntary_ctxt_switches:\s+(\d+)/m.exec(status);
      const name = `${read(`/proc/${pid}/comm`)?.trim() ?? '?'}/${read(`/proc/${pid}/task/${tid}/comm`)?.trim() ?? '?'}`;
      counters.set(`${pid}/${tid}`, {
        name,
        cpuNs: Number(schedstat.split(' ')[0]),
        switches: Number(voluntary?.[1] ?? 0) + Number(involuntary?.[1] ?? 0),
      });
    }
  }
  return counters;
}

export interface ThreadCost {
  name: string;
  cpuPercent: number;
  wakeupsPerSecond: number;
}

export interface IdleCost {
  /** CPU time as a percentage of one core. */
  cpuPercent: number;
  wakeupsPerSecond: number;
  /** The threads that woke most, for finding where the cost comes from. */
  busiest: ThreadCost[];
}

/** The cost between two readings; threads born in between count from zero. */
export function idleCost(before: TreeCounters, after: TreeCounters, seconds: number): IdleCost {
  const threads: ThreadCost[] = [];
  for (const [thread, end] of after) {
    const start = before.get(thread) ?? { cpuNs: 0, switches: 0 };
    threads.push({
      name: end.name,
      cpuPercent: (Math.max(0, end.cpuNs - start.cpuNs) / 1e9 / seconds) * 100,
      wakeupsPerSecond: Math.max(0, end.switches - start.switches) / seconds,
    });
  }
  const sum = (of: (thread: ThreadCost) => number) =>
    threads.reduce((total, thread) => total + of(thread), 0);
  const busiest = threads
    .filter((thread) => thread.wakeupsPerSecond > 0)
    .sort((a, b) => b.wakeupsPerSecond - a.wakeupsPerSecond)
    .slice(0, 6);
  return {
    cpuPercent: sum((t) => t.cpuPercent),
    wakeupsPerSecond: sum((t) => t.wakeupsPerSecond),
    busiest,
  };
}

export function loadAverage(): string {
  return (read('/proc/loadavg') ?? '?').split(' ').slice(0, 3).join(' ');
}
