import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { type Child, start, waitFor } from './processes';

const run = promisify(execFile);

/** A window's place on the screen as the X server reports it. */
export interface WindowGeometry {
  x: number;
  y: number;
  width: number;
  height: number;
  viewable: boolean;
}

export type TrayEdge = 'top' | 'bottom';

/**
 * Starts a window manager and waits until it manages the screen. A manager that could not open
 * a display which answers is started once more: on a loaded machine a first connection has been
 * seen to fail; the second failure is reported with both attempts' output.
 */
export async function startWindowManager(
  command: string,
  args: string[],
  env: NodeJS.ProcessEnv,
  keep: (child: Child) => void,
): Promise<void> {
  const screen = new X11Screen(env['DISPLAY'] ?? '');
  const failures: string[] = [];
  for (let attempt = 1; ; attempt++) {
    const manager = start(command, command, args, env);
    keep(manager);
    // A window manager names its check window on the root window once it has taken the screen.
    const managed = await waitFor(`${command} to manage the screen`, async () => {
      if (!manager.running) return false;
      return (await screen.xprop(['-root', '_NET_SUPPORTING_WM_CHECK'])).includes('window id')
        ? true
        : undefined;
    });
    if (managed) return;
    await manager.exited;
    const answers = await screen.answers();
    failures.push(
      `attempt ${attempt}: ${command} exited (the X server ${answers ? 'answers' : 'does not answer'}):\n` +
        manager.output.join('\n'),
    );
    if (attempt === 2 || !answers) throw new Error(failures.join('\n'));
  }
}

/** Starts the window manager openbox and waits until it manages the screen. */
export function startOpenbox(env: NodeJS.ProcessEnv, keep: (child: Child) => void): Promise<void> {
  return startWindowManager('openbox', [], env, keep);
}

/**
 * The real window manager openbox and the plain X11 tray trayer on its `edge`, right-aligned and
 * 24 px high; trayer reserves no screen space. For KeloDesktop's `beforeKelo`, with a desktop
 * that runs no StatusNotifierWatcher, so that Qt puts the icon on the X11 tray.
 */
export function openboxWithTrayer(edge: TrayEdge) {
  return async (env: NodeJS.ProcessEnv, keep: (child: Child) => void): Promise<void> => {
    const screen = new X11Screen(env['DISPLAY'] ?? '');
    await startOpenbox(env, keep);
    keep(
      start(
        'trayer',
        'trayer',
        ['--edge', edge, '--align', 'right', '--widthtype', 'request', '--height', '24'],
        env,
      ),
    );
    await waitFor('the trayer panel', async () =>
      (await screen.search(['--class', 'trayer'])).length ? true : undefined,
    );
  };
}

/** The X server of one display, through xdotool, xwininfo and xprop. */
export class X11Screen {
  constructor(readonly display: string) {}

  /** Window ids that `xdotool search` finds with these options (none is not an error). */
  async search(options: string[]): Promise<string[]> {
    try {
      return (await this.tool('xdotool', ['search', ...options])).split('\n').filter(Boolean);
    } catch {
      return [];
    }
  }

  /** The popover's window (Kelo's only utility window), once it exists. */
  async popoverWindow(): Promise<string | undefined> {
    for (const id of await this.search(['--class', 'kelo'])) {
      if (
        (await this.xprop(['-id', id, '_NET_WM_WINDOW_TYPE'])).includes(
          '_NET_WM_WINDOW_TYPE_UTILITY',
        )
      )
        return id;
    }
    return undefined;
  }

  async geometry(id: string): Promise<WindowGeometry> {
    return this.windowInfo(['-id', id]);
  }

  /** The whole screen. */
  root(): Promise<WindowGeometry> {
    return this.windowInfo(['-root']);
  }

  private async windowInfo(args: string[]): Promise<WindowGeometry> {
    const out = await this.tool('xwininfo', args);
    const number = (label: string): number =>
      Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)?.[1] ?? NaN);
    return {
      x: number('Absolute upper-left X'),
      y: number('Absolute upper-left Y'),
      width: number('Width'),
      height: number('Height'),
      viewable: /Map State:\s+IsViewable/.test(out),
    };
  }

  xprop(args: string[]): Promise<string> {
    return this.tool('xprop', args).catch(() => '');
  }

  /** Whether the X server takes a client now. */
  async answers(): Promise<boolean> {
    return (await this.xprop(['-root', '-len', '0', '_NET_SUPPORTED'])) !== '';
  }

  /** Moves the pointer there and clicks the primary button. */
  async click(x: number, y: number): Promise<void> {
    await this.tool('xdotool', ['mousemove', String(x), String(y), 'click', '1']);
  }

  /** Presses and releases each key (X keysym names) in turn, into whatever has the focus. */
  async keys(...names: string[]): Promise<void> {
    await this.tool('xdotool', ['key', '--delay', '50', ...names]);
  }

  private async tool(command: string, args: string[]): Promise<string> {
    const { stdout } = await run(command, args, { env: { ...process.env, DISPLAY: this.display } });
    return stdout;
  }
}
