import { mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { CdpPage } from './cdp';
import { ControllerProbe } from './controller';
import { dbusCall, replyStrings } from './dbus';
import { panelTrayItems, startRealPanel, type RealPanel } from './real-panels';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import type { Readable } from 'node:stream';

import { Child, start, waitFor } from './processes';
import { freePort, privateSession } from './local-services';

export const buildDir = resolve(process.env['KELO_BUILD_DIR'] ?? 'build/dev');
export const keloBinary = process.env['KELO_BIN'] ?? join(buildDir, 'host/kelo');
/** The product's kelo, built beside the test build's: the same program without the test hooks. */
export const productKeloBinary = join(buildDir, 'host/kelo-without-test-hooks');
const fakeDesktopBinary = join(buildDir, 'tests/fakes/kelo-fake-desktop');

/** How a desktop differs from the plain one. */
export interface DesktopOptions {
  /** The system language, as LANG; English unless given. */
  lang?: string;
  /** Runs on the empty home folder before Kelo starts. */
  prepareHome?: (home: string) => void;
  /**
   * A real panel instead of the fake StatusNotifierWatcher: `lxqt-panel` under `openbox`, or
   * `xfce4-panel` under `xfwm4`, with its own watcher and tray host. The fake services still
   * stand in for logind and the screen saver.
   */
  panel?: RealPanel;
  /**
   * Starts programs on the display before Kelo (a window manager, a tray), in its environment;
   * each process goes to `keep`, to end with the desktop.
   */
  beforeKelo?: (env: NodeJS.ProcessEnv, keep: (child: Child) => void) => Promise<void>;
  /** Variables Kelo gets beside (or instead of) the desktop's own, given the home folder. */
  env?: (home: string) => NodeJS.ProcessEnv;
  /** The resident program to start, the test build's kelo unless given. */
  binary?: string;
}

/**
 * A private desktop for one Kelo process: a virtual display, system and session buses with
 * fake logind, ScreenSaver and StatusNotifierWatcher services (or a real panel's watcher), an
 * empty home folder, and the web engine's debugging port.
 */
/** Not the logind idle lock of a display hold. */
function notIdleLock(inhibition: string): boolean {
  return !inhibition.startsWith('logind:idle:block|Kelo|');
}

export class KeloDesktop {
  private readonly children: Child[] = [];
  kelo!: Child;
  /** The real panel, when the desktop has one. */
  panel: Child | undefined;
  home!: string;
  systemBus!: string;
  sessionBus!: string;
  debugPort!: number;
  private env: NodeJS.ProcessEnv = {};
  private realPanel = false;
  private binary = keloBinary;

  static async start(
    fakeOptions: string[] = [],
    options: DesktopOptions = {},
  ): Promise<KeloDesktop> {
    const desktop = new KeloDesktop();
    try {
      await desktop.bringUp(fakeOptions, options);
    } catch (error) {
      await desktop.stop();
      throw error;
    }
    return desktop;
  }

  private async bringUp(fakeOptions: string[], options: DesktopOptions): Promise<void> {
    this.home = mkdtempSync(join(tmpdir(), 'kelo-home-'));
    options.prepareHome?.(this.home);
    const lang = options.lang ?? process.env['KELO_TEST_LANG'] ?? 'en_US.UTF-8';
    const keep = (child: Child) => this.children.push(child);
    const session = await privateSession(this.home, lang, keep);
    this.systemBus = session.systemBus;
    this.sessionBus = session.sessionBus;
    let env = session.env;
    if (options.panel) {
      this.realPanel = true;
      const started = await startRealPanel(options.panel, this.home, env, keep);
      env = started.env;
      this.panel = started.child;
    }
    const services = this.realPanel ? [...fakeOptions, '--no-watcher'] : fakeOptions;
    const fake = start('fake desktop', fakeDesktopBinary, services, env);
    this.children.push(fake);
    await fake.lineMatching(/^ready$/);
    await options.beforeKelo?.(env, (child) => this.children.push(child));

    this.debugPort = await freePort();
    this.env = {
      ...env,
      ...options.env?.(this.home),
      QTWEBENGINE_REMOTE_DEBUGGING: String(this.debugPort),
      KELO_DEBUG_HOOKS: '1',
    };
    this.binary = options.binary ?? keloBinary;
    this.kelo = start('kelo', this.binary, [], this.env);
    this.children.push(this.kelo);
  }

  /** The X display Kelo shows on, as DISPLAY. */
  get display(): string {
    return this.env['DISPLAY'] ?? '';
  }

  /**
   * Starts Kelo again on the same desktop and home folder, as a user does after quitting it.
   * The previous process must have ended.
   */
  async restartKelo(): Promise<void> {
    if (this.kelo.running) throw new Error('kelo is still running');
    const before = new Set(await this.trayItems());
    this.kelo = start('kelo', this.binary, [], this.env);
    this.children.push(this.kelo);
    // The watcher keeps listing the old item: wait for the new process's own.
    await waitFor('the new tray item', async () =>
      (await this.trayItems()).some((item) => !before.has(item)) ? true : undefined,
    );
  }

  /** Runs Kelo's command line (`kelo start 45m`, ...) in the desktop's session and waits for it to end. */
  async command(args: string[], timeoutMs = 30000): Promise<CommandResult> {
    const child = this.startCommand(args);
    const ended = await child.exitWithin(timeoutMs);
    if (ended === 'still running') {
      await child.stop();
      throw new Error(`kelo ${args.join(' ')} did not end within ${timeoutMs} ms`);
    }
    // The output streams may still be draining after the exit.
    await new Promise((resolve) => setImmediate(resolve));
    const { stdout, stderr } = child.process;
    return {
      code: ended.code,
      signal: ended.signal,
      stdout: stdout ? await drained(stdout, child.stdout) : '',
      stderr: stderr ? await drained(stderr, child.stderr) : '',
    };
  }

  /** Starts Kelo's command line in the desktop's session, ended with the desktop at the latest. */
  startCommand(args: string[]): CommandChild {
    const { QTWEBENGINE_REMOTE_DEBUGGING: _port, ...env } = this.env;
    const child = new CommandChild(
      spawn(keloBinary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] }),
      `kelo ${args.join(' ')}`,
    );
    this.children.push(child);
    return child;
  }

  /**
   * Runs `script` with `sh -c` in the desktop's session, as a person's shell would, with `$KELO`
   * naming Kelo's program and `env` added; ended with the desktop at the latest.
   */
  startShell(script: string, env: NodeJS.ProcessEnv = {}): CommandChild {
    const { QTWEBENGINE_REMOTE_DEBUGGING: _port, ...session } = this.env;
    const child = new CommandChild(
      spawn('sh', ['-c', script], {
        env: { ...session, ...env, KELO: keloBinary },
        stdio: ['pipe', 'pipe', 'pipe'],
      }),
      `sh -c ${script}`,
    );
    this.children.push(child);
    return child;
  }

  /** Kelo processes on this desktop's session bus other than the one the desktop started. */
  otherKelos(): number[] {
    const found: number[] = [];
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry) || Number(entry) === this.kelo.process.pid) continue;
      try {
        const environ = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
        const exe = readlinkSync(`/proc/${entry}/exe`);
        if (exe === keloBinary && environ.includes(`DBUS_SESSION_BUS_ADDRESS=${this.sessionBus}`))
          found.push(Number(entry));
      } catch {
        // ended, or not ours to read
      }
    }
    return found;
  }

  /** Starts one more Kelo on this desktop while the first still runs, as a second launch does. */
  startAnother(): Child {
    const another = start('another kelo', keloBinary, [], this.env);
    this.children.push(another);
    return another;
  }

  /** Kelo's UI controller in the resident process. */
  controller(): ControllerProbe {
    return new ControllerProbe(this.sessionBus);
  }

  /** Asks the controller to show the popover at `route`, as a menu row does, and returns its page. */
  async popover(route = '/'): Promise<CdpPage> {
    const controller = this.controller();
    await controller.started();
    await controller.evaluate(`keloServices.popover.showWindow(${JSON.stringify(route)}), true`);
    return this.page();
  }

  /** The popover's page, once the popover process has loaded it. */
  async page(): Promise<CdpPage> {
    const page = await waitFor('the popover page', () =>
      CdpPage.connect(this.debugPort, 'kelo://app/'),
    );
    await waitFor('the page to finish loading', async () =>
      (await page.evaluate<boolean>(
        'document.readyState === "complete" && customElements.get("app-root") !== undefined',
      ))
        ? true
        : undefined,
    );
    return page;
  }

  /**
   * Inhibitions the fake services hold, as "service|who|why", but for the logind idle lock that
   * goes with every display hold (the C++ tests of the power backend check that one exactly).
   */
  async held(): Promise<string[]> {
    const reply = await dbusCall(
      this.sessionBus,
      'app.kelo.FakeDesktop',
      '/app/kelo/FakeDesktop',
      'app.kelo.FakeDesktop.Held',
    );
    return replyStrings(reply).filter(notIdleLock).sort();
  }

  /** Every inhibition handed out so far, in order, as "service|who|why" (as `held`). */
  async taken(): Promise<string[]> {
    const reply = await dbusCall(
      this.sessionBus,
      'app.kelo.FakeDesktop',
      '/app/kelo/FakeDesktop',
      'app.kelo.FakeDesktop.Taken',
    );
    return replyStrings(reply).filter(notIdleLock);
  }

  /** The items registered with the desktop's watcher, the real panel's or the fake one. */
  async trayItems(): Promise<string[]> {
    if (this.realPanel) return panelTrayItems(this.sessionBus);
    const reply = await dbusCall(
      this.sessionBus,
      'app.kelo.FakeDesktop',
      '/app/kelo/FakeDesktop',
      'app.kelo.FakeDesktop.Items',
    );
    return replyStrings(reply);
  }

  /** Notifications shown by the fake notification service (fake option --notifications), as "app|summary|body". */
  async notices(): Promise<string[]> {
    const reply = await dbusCall(
      this.sessionBus,
      'app.kelo.FakeDesktop',
      '/app/kelo/FakeDesktop',
      'app.kelo.FakeDesktop.Notices',
    );
    return replyStrings(reply);
  }

  /** Makes the fake "logind", "screensaver" or "gnome" answer Inhibit `ms` late, or never when negative. */
  async setInhibitDelay(service: 'logind' | 'screensaver' | 'gnome', ms: number): Promise<void> {
    await this.fakeControl('SetDelay', [`string:${service}`, `int32:${ms}`]);
  }

  /** Makes the fake "logind" or "screensaver" refuse its next Inhibit, as a policy saying no. */
  async refuseNextInhibit(service: 'logind' | 'screensaver'): Promise<void> {
    await this.fakeControl('RefuseNext', [`string:${service}`]);
  }

  /** Takes the fake screen saver service off the bus (it forgets its grants), or brings it back. */
  async screenSaverUp(up: boolean): Promise<void> {
    await this.fakeControl(up ? 'StartScreenSaver' : 'StopScreenSaver');
  }

  /** The last notice's actions as "id|label" (fake option --notification-actions lists the capability). */
  async noticeActions(): Promise<string[]> {
    return replyStrings(await this.fakeQuery('NoticeActions'));
  }

  /** Picks an action on the last notice, as a person clicking its button. */
  async invokeNoticeAction(action: string): Promise<void> {
    await this.fakeControl('InvokeAction', [`string:${action}`]);
  }

  /** Summaries of the notices withdrawn through CloseNotification, in order. */
  async closedNotices(): Promise<string[]> {
    return replyStrings(await this.fakeQuery('Closed'));
  }

  /** Sets the battery the fake UPower reports (fake option --upower, or after upowerUp(true)). */
  async setBattery(present: boolean, onBattery: boolean, percentage: number): Promise<void> {
    await this.fakeControl('SetBattery', [
      `boolean:${present}`,
      `boolean:${onBattery}`,
      `double:${percentage}`,
    ]);
  }

  /** Brings the fake UPower onto the system bus, or takes it off. */
  async upowerUp(up: boolean): Promise<void> {
    await this.fakeControl(up ? 'StartUPower' : 'StopUPower');
  }

  private async fakeQuery(method: string): Promise<string> {
    return dbusCall(
      this.sessionBus,
      'app.kelo.FakeDesktop',
      '/app/kelo/FakeDesktop',
      `app.kelo.FakeDesktop.${method}`,
    );
  }

  private async fakeControl(method: string, args: string[] = []): Promise<void> {
    await dbusCall(
      this.sessionBus,
      'app.kelo.FakeDesktop',
      '/app/kelo/FakeDesktop',
      `app.kelo.FakeDesktop.${method}`,
      args,
    );
  }

  async stop(): Promise<void> {
    for (const child of this.children.reverse()) await child.stop();
    if (!this.home) return;
    // Killing Kelo orphans the popover and the web engine's processes, which go on writing their
    // caches into the home: they are ended too before it is removed.
    await waitFor('the processes of the session to end', () => {
      const left = this.processesWithHome();
      for (const pid of left) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
      return left.length === 0 ? true : undefined;
    });
    rmSync(this.home, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  }

  /** Processes still running with this session's home, whoever started them. */
  private processesWithHome(): number[] {
    const found: number[] = [];
    for (const entry of readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const environ = readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0');
        const state = readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1]?.[0];
        if (state !== 'Z' && environ.includes(`HOME=${this.home}`)) found.push(Number(entry));
      } catch {
        // ended, or not ours to read
      }
    }
    return found;
  }
}

/** How a command-line call ended and what it printed. */
export interface CommandResult {
  code: number | null;
  signal: NodeJS.Signals | null;
  stdout: string;
  stderr: string;
}

/** A command-line process with its standard output and error kept whole. */
export class CommandChild extends Child {
  readonly stdout: string[] = [];
  readonly stderr: string[] = [];

  constructor(process: ConstructorParameters<typeof Child>[0], name: string) {
    super(process, name);
    process.stdout?.on('data', (chunk: Buffer) => this.stdout.push(chunk.toString('utf8')));
    process.stderr?.on('data', (chunk: Buffer) => this.stderr.push(chunk.toString('utf8')));
  }
}

/** The whole text of a stream once it has closed. */
async function drained(stream: Readable, chunks: string[]): Promise<string> {
  if (!stream.readableEnded && !stream.destroyed) await once(stream, 'close');
  return chunks.join('');
}
