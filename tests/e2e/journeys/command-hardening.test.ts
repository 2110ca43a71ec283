import {
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';

import { describe, expect, it } from 'vitest';

import { installBridgeProbe, probeCall, type ProbeAnswer } from '../harness/bridge-probe';
import { dbusCall, dbusError } from '../harness/dbus';
import { productKeloBinary, type KeloDesktop } from '../harness/desktop';
import {
  makeFixtureDesktopApp,
  programFolder,
  systemDataFolder,
} from '../harness/fixture-desktop-app';
import { keloForEachTest } from '../harness/kelo-for-each-test';
import { IDLE_MENU, heldBecomes, menuShows } from '../harness/journey';
import { start, waitFor } from '../harness/processes';

const SERVICE = 'app.kelo.Kelo';
const PATH = '/app/kelo/Kelo';
const idle = (labels: string[]) => JSON.stringify(labels) === JSON.stringify(IDLE_MENU);

function introspect(d: KeloDesktop): Promise<string> {
  return dbusCall(d.sessionBus, SERVICE, PATH, 'org.freedesktop.DBus.Introspectable.Introspect');
}

/** The number written to `file` once the line is complete. */
function readPid(file: string): number | undefined {
  if (!existsSync(file)) return undefined;
  const text = readFileSync(file, 'utf8');
  return text.endsWith('\n') ? Number(text) : undefined;
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

describe('kelo run ends as a well-made wrapper does', () => {
  const kelo = keloForEachTest();

  it('Ctrl-C in a shell loop of kelo run stops the loop and releases the run', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const log = join(d.home, 'done');
    // A real terminal: `script` gives the loop a pseudo-terminal, and the ^C typed into it
    // reaches its whole foreground process group from the kernel, as a person's does.
    const loop = `for f in 1 2 3; do "$KELO" run -- sh -c "echo $f >> '${log}'; exec sleep 600"; done`;
    // bash, as it stops a loop only when the command died of the signal.
    const terminal = d.startShell(`exec script -qec ${shellQuote(loop)} /dev/null`, {
      SHELL: '/bin/bash',
    });
    await menuShows(menu, 'the first command', (l) => l[0] === '(Kelo is running)');
    await waitFor('the first item', () => (existsSync(log) ? true : undefined));
    terminal.process.stdin?.write('\x03');
    expect(await terminal.exitWithin(20000)).not.toBe('still running');
    expect(readFileSync(log, 'utf8')).toBe('1\n');
    await heldBecomes(d, []);
    await menuShows(menu, 'the idle menu', idle);
  });

  it('a signal that comes while the command is being started still ends it', async () => {
    const { desktop: d } = await kelo.ready();
    // From before kelo run has its handlers to after the command runs: each must end, the
    // command with it.
    for (const delayMs of [0, 2, 5, 10, 20, 40, 80, 160]) {
      const pidFile = join(d.home, `pid-${delayMs}`);
      const run = d.startCommand([
        'run',
        '--',
        'sh',
        '-c',
        `echo $$ > "${pidFile}"; exec sleep 600`,
      ]);
      await new Promise((resolve) => setTimeout(resolve, delayMs));
      run.process.kill('SIGTERM');
      expect(await run.exitWithin(20000), `after ${delayMs} ms`).toEqual({
        code: null,
        signal: 'SIGTERM',
      });
      const command = readPid(pidFile);
      if (command !== undefined)
        await waitFor(`the command started after ${delayMs} ms to end`, () =>
          alive(command) ? undefined : true,
        );
    }
    await heldBecomes(d, []);
  });
});

describe('the tray program that the command line launches', () => {
  const kelo = keloForEachTest();

  it('starts clean: folder /, no inherited descriptor, no test variable, messages to a log', async () => {
    const d = await kelo.start();
    await d.kelo.stop();
    // A shell inside a removable disk's folder, holding a lock on descriptor 9, with the test
    // hook's variable exported.
    const usb = join(d.home, 'media/usb');
    mkdirSync(usb, { recursive: true });
    const lock = join(usb, 'lock');
    const shell = d.startShell(
      `cd "${usb}" && exec 9>"${lock}" && flock 9 && exec "$KELO" start 10m`,
      { KELO_DEBUG_HOOKS: '1', KELO_POPOVER_KEEP_ALIVE_MS: '1000' },
    );
    expect(await shell.exitWithin(60000)).toEqual({ code: 0, signal: null });
    const launched = d.otherKelos();
    try {
      expect(launched).toHaveLength(1);
      const pid = launched[0];
      expect(readlinkSync(`/proc/${pid}/cwd`)).toBe('/');
      const descriptors = new Map(
        readdirSync(`/proc/${pid}/fd`).map((fd) => {
          let target = '';
          try {
            target = readlinkSync(`/proc/${pid}/fd/${fd}`);
          } catch {
            // closed meanwhile
          }
          return [Number(fd), target];
        }),
      );
      const logFile = join(d.home, '.local/state/app.kelo.Kelo/kelo.log');
      expect(descriptors.get(0)).toBe('/dev/null');
      expect(descriptors.get(1)).toBe(logFile);
      expect(descriptors.get(2)).toBe(logFile);
      expect([...descriptors.values()]).not.toContain(lock);
      // The shell has gone: nothing else holds its lock.
      expect(await start('flock', 'flock', ['-n', lock, 'true']).exitWithin(10000)).toEqual({
        code: 0,
        signal: null,
      });

      const environ = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      expect(environ.filter((v) => v.startsWith('KELO_'))).toEqual([]);
      expect(environ).toContain(`DBUS_SESSION_BUS_ADDRESS=${d.sessionBus}`);
      expect(await introspect(d)).not.toContain('app.kelo.Debug1');
    } finally {
      for (const pid of launched) process.kill(pid, 'SIGTERM');
    }
  });
});

describe('test hooks and the script watchdog', () => {
  const kelo = keloForEachTest();

  it('stops an endless script, says so, and goes on answering', async () => {
    const { desktop: d, menu } = await kelo.ready();
    const controller = d.controller();
    await controller.started();
    await expect(controller.evaluate('(() => { for (;;) {} })()')).rejects.toThrow(
      /longer than \d+ ms and was stopped/,
    );
    expect(d.kelo.running).toBe(true);
    expect(await controller.evaluate<number>('1 + 1')).toBe(2);
    expect(await d.command(['start', '5m'])).toMatchObject({ code: 0, stderr: '' });
    await menuShows(menu, 'the run', (l) => l[0] === '(Kelo is running)');
    expect((await d.command(['status'])).stdout).toMatch(/^Awake: yes, (5m|4m 5\ds) left/);
    await waitFor('the report of the stopped script', () =>
      d.kelo.output.join('\n').includes('was stopped (in an evaluated expression)')
        ? true
        : undefined,
    );
  });

  it('the product program has no debug interface, whatever its environment says', async () => {
    // The desktop starts Kelo with KELO_DEBUG_HOOKS=1.
    const { desktop: d } = await kelo.ready({ binary: productKeloBinary });
    const xml = await introspect(d);
    expect(xml).toContain('<interface name="app.kelo.Kelo1">');
    expect(xml).not.toContain('app.kelo.Debug1');
    const refused = await dbusError(d.sessionBus, SERVICE, PATH, 'app.kelo.Debug1.Evaluate', [
      'string:1',
    ]);
    expect(refused).toMatch(/org\.freedesktop\.DBus\.Error\.Unknown(Interface|Method)/);
  });
});

describe('long runs', () => {
  const kelo = keloForEachTest();

  it('the time left and the end agree for the longest run the interface takes', async () => {
    const { desktop: d } = await kelo.ready();
    const longest = 4294967295;
    // Start(4294967295, {}) over the bus, as the command line sends it.
    expect(await d.command(['start', String(longest)])).toMatchObject({ code: 0, stderr: '' });
    const status = JSON.parse((await d.command(['status', '--json'])).stdout) as Record<
      string,
      number
    >;
    expect(status['duration']).toBe(longest);
    const left = status['seconds_left'] ?? 0;
    expect(left).toBeGreaterThan(longest - 60);
    expect(left).toBeLessThanOrEqual(longest);
    const endsAt = new Date(((status['started_at'] ?? 0) + longest) * 1000);
    const text = (await d.command(['status'])).stdout;
    expect(text).toMatch(/^Awake: yes, 4971\dd .* left \(until (\d{4})-/);
    expect(text).toContain(`(until ${endsAt.getFullYear()}-`);
    expect(endsAt.getFullYear()).toBeGreaterThan(2150);
    expect(await d.command(['stop'])).toMatchObject({ code: 0 });
  });
});

describe('icon conversions for the popover page', () => {
  const kelo = keloForEachTest();

  it('converts only the listed icons, and a flood of heavy ones freezes neither the menu nor the bus', async () => {
    let heavyIcon = '';
    const { desktop: d, menu } = await kelo.ready({
      prepareHome: (home) => {
        const app = makeFixtureDesktopApp(home, 'Heavy', 'heavy', [0x30, 0x60, 0x90]);
        // Just under the size limit, and slow to draw.
        heavyIcon = join(home, 'heavy.svg');
        writeFileSync(heavyIcon, heavySvg(4 * 1024 * 1024 - 4096));
        const entry = readFileSync(app.path, 'utf8').replace(/^Icon=.*$/m, `Icon=${heavyIcon}`);
        writeFileSync(app.path, entry);
        writeFileSync(join(home, 'private.png'), Buffer.from('\x89PNG\r\n\x1a\n'));
      },
      env: (home) => ({
        XDG_DATA_DIRS: systemDataFolder(home),
        PATH: `${programFolder(home)}:${process.env['PATH'] ?? ''}`,
      }),
    });
    const page = await d.popover('/');
    await installBridgeProbe(page);
    const notListed = {
      ok: false,
      value: 'icns_to_png_base64: not an icon of the application list',
    };
    // Before the page has the list, and outside it, any path is refused alike.
    expect(await probeCall(page, 'icns_to_png_base64', { icns: heavyIcon })).toEqual(notListed);
    const list = await probeCall(page, 'get_installed_and_running');
    expect(JSON.stringify(list.value)).toContain(heavyIcon);
    for (const path of [
      join(d.home, 'private.png'),
      '/etc/shadow',
      join(d.home, 'nothing-here.png'),
    ])
      expect(await probeCall(page, 'icns_to_png_base64', { icns: path })).toEqual(notListed);

    // Forty at once; the answers are collected in the page.
    await page.evaluate(`(() => {
      window.__icons = [];
      for (let i = 0; i < 40; i++)
        window.__probe.host.call('icns_to_png_base64', ${JSON.stringify(JSON.stringify({ icns: heavyIcon }))},
          (text) => window.__icons.push(JSON.parse(text)));
      return true;
    })()`);
    // While they are worked through, the bus and the menu answer.
    expect(await d.command(['status'])).toMatchObject({ code: 0, stdout: 'Awake: no\n' });
    expect(await menu.labels()).toEqual(IDLE_MENU);
    const answered = await page.evaluate<number>('window.__icons.length');
    expect(answered).toBeLessThan(40);
    const answers = await waitFor(
      'every icon answered',
      async () => {
        const got = await page.evaluate<ProbeAnswer[]>('window.__icons');
        return got.length === 40 ? got : undefined;
      },
      60000,
    );
    // Each is a picture or a refusal, never a hang.
    for (const answer of answers)
      if (!answer.ok) expect(String(answer.value)).toMatch(/too long|too many/);
  });
});

/** An SVG of about `bytes` bytes that takes long to draw: many blurred, translucent circles. */
function heavySvg(bytes: number): string {
  const head =
    '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">' +
    '<filter id="b"><feGaussianBlur stdDeviation="3"/></filter><g filter="url(#b)">';
  const tail = '</g></svg>\n';
  const parts = [head];
  let size = head.length + tail.length;
  for (let i = 0; size < bytes - 100; i++) {
    const circle = `<circle cx="${i % 64}" cy="${(i * 7) % 64}" r="${(i % 30) + 2}" fill="#${((i * 2654435761) >>> 8).toString(16).padStart(6, '0').slice(0, 6)}" opacity=".3"/>`;
    parts.push(circle);
    size += circle.length;
  }
  parts.push(tail);
  return parts.join('');
}

function shellQuote(text: string): string {
  return `'${text.replace(/'/g, `'\\''`)}'`;
}
