import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { Child, start } from '../../tests/e2e/harness/processes';
import { freePort, privateSession } from '../../tests/e2e/harness/local-services';

export interface BenchTools {
  fakeDesktop: string;
  trayProbe: string;
}

/**
 * One private desktop per measured launch, as the whole-program tests build it: a virtual
 * display, private system and session buses with the fake desktop services (logind,
 * ScreenSaver, StatusNotifierWatcher), an empty home folder and a DevTools port.
 */
/** Desktops still up, ended when the benchmark is interrupted. */
export const liveDesktops = new Set<BenchDesktop>();

export class BenchDesktop {
  private readonly children: Child[] = [];
  home = '';
  sessionBus = '';
  debugPort = 0;
  env: NodeJS.ProcessEnv = {};
  program: Child | undefined;
  private probe: Child | undefined;

  constructor(private readonly tools: BenchTools) {}

  async bringUp(): Promise<void> {
    liveDesktops.add(this);
    this.home = mkdtempSync(join(tmpdir(), 'kelo-bench-home-'));
    const session = await privateSession(this.home, 'en_US.UTF-8', (child) => this.keep(child));
    this.sessionBus = session.sessionBus;
    this.debugPort = await freePort();
    this.env = { ...session.env, QTWEBENGINE_REMOTE_DEBUGGING: String(this.debugPort) };
    const fake = this.keep(start('fake desktop', this.tools.fakeDesktop, [], this.env));
    await fake.lineMatching(/^ready$/);
    this.probe = this.keep(start('tray probe', this.tools.trayProbe, [], this.env));
    await this.probe.lineMatching(/^ready$/);
  }

  /**
   * Starts the measured program as the leader of a session of its own, so that all its helper
   * processes can be found and ended; returns the wall-clock time just before it was started.
   */
  launch(command: string, args: string[], extraEnv: NodeJS.ProcessEnv = {}): number {
    const startedAt = Date.now();
    const child = spawn(command, args, {
      env: { ...this.env, ...extraEnv },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    this.program = new Child(child, command);
    return startedAt;
  }

  /** Wall-clock time at which the tray item had an image and a menu with rows, and the labels. */
  async trayReady(timeoutMs = 60000): Promise<{ at: number; labels: string[] }> {
    if (!this.probe) throw new Error('the desktop is not up');
    const line = await this.probe.lineMatching(/^attached /, timeoutMs);
    const [, at, labels] = /^attached (\d+) ?(.*)$/.exec(line) ?? [];
    return { at: Number(at), labels: (labels ?? '').split('|') };
  }

  async stop(): Promise<void> {
    const pid = this.program?.process.pid;
    if (pid !== undefined) {
      try {
        process.kill(-pid, 'SIGKILL');
      } catch {
        // already gone
      }
      await this.program?.exited;
      this.program = undefined;
    }
    for (const child of this.children.reverse()) await child.stop();
    this.children.length = 0;
    if (this.home) rmSync(this.home, { recursive: true, force: true });
    liveDesktops.delete(this);
  }

  keep(child: Child): Child {
    this.children.push(child);
    return child;
  }
}
