import { execFileSync } from 'node:child_process';

/** A program measured side by side. */
export interface Target {
  name: string;
  command: string;
  args: string[];
  /** Kelo only: its page can be driven over the DevTools port. */
  isKelo: boolean;
  /** Why it is left out of this run, or undefined when it runs. */
  skipped?: string;
}

export function onPath(command: string): string | undefined {
  try {
    return execFileSync('sh', ['-c', `command -v "$0"`, command], { encoding: 'utf8' }).trim() || undefined;
  } catch {
    return undefined;
  }
}

export function targets(names: string[], keloBinary: string, floorBinary: string): Target[] {
  const all: Record<string, Target> = {
    kelo: { name: 'kelo', command: keloBinary, args: [], isKelo: true },
    floor: { name: 'floor', command: floorBinary, args: [], isKelo: false },
    caffeine: { name: 'caffeine', command: 'caffeine', args: [], isKelo: false },
  };
  return names.map((name) => {
    const target = all[name];
    if (!target) throw new Error(`unknown program "${name}" (kelo, floor, caffeine)`);
    if (name === 'caffeine' && !onPath('caffeine'))
      return { ...target, skipped: 'not installed (Debian package caffeine)' };
    return target;
  });
}
