import { execFileSync } from 'node:child_process';

/** A program measured side by side. */
export interface Target {
  name: string;
  command: string;
  args: string[];
  /** Kelo only: its page can be driven over the DevTools port. */
  isKelo: boolean;
  /** Variables added to the desktop's environment for this program. */
  env?: NodeJS.ProcessEnv;
  /** Why it is left out of this run, or undefined when it runs. */
  skipped?: string;
}

function onPath(command: string): string | undefined {
  try {
    return (
      execFileSync('sh', ['-c', `command -v "$0"`, command], { encoding: 'utf8' }).trim() ||
      undefined
    );
  } catch {
    return undefined;
  }
}

export function targets(names: string[], keloBinary: string, floorBinary: string): Target[] {
  const all: Record<string, Target> = {
    kelo: { name: 'kelo', command: keloBinary, args: [], isKelo: true },
    floor: { name: 'floor', command: floorBinary, args: [], isKelo: false },
    // The package's tray utility; its plain "caffeine" command is a daemon without a tray icon.
    // It exits at once when the C library lacks the desktop's locale (en_US is often not generated).
    caffeine: {
      name: 'caffeine',
      command: 'caffeine-indicator',
      args: [],
      isKelo: false,
      env: { LANG: 'C.UTF-8' },
    },
  };
  return names.map((name) => {
    const target = all[name];
    if (!target) throw new Error(`unknown program "${name}" (kelo, floor, caffeine)`);
    if (name === 'caffeine' && !onPath(target.command))
      return { ...target, skipped: 'not installed (Debian package caffeine)' };
    return target;
  });
}
