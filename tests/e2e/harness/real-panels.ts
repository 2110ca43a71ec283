import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { dbusCall, replyStrings } from './dbus';
import { type Child, start, waitFor } from './processes';
import { startOpenbox, startWindowManager } from './x11';

const WATCHER = 'org.kde.StatusNotifierWatcher';

/** The real desktop panels a test can put Kelo's icon into. */
export type RealPanel = 'lxqt' | 'xfce';

interface PanelSetup {
  /** What the desktop's session sets up for its panel, on top of the desktop's environment. */
  env: NodeJS.ProcessEnv;
  /** The panel's configuration (from `real-panel/`) and where it goes in the home folder. */
  config: { file: string; to: string };
  /** Starts the window manager the panel places and reserves itself through. */
  windowManager(env: NodeJS.ProcessEnv, keep: (child: Child) => void): Promise<void>;
  command: string;
}

const PANELS: Record<RealPanel, PanelSetup> = {
  // lxqt-panel 1.2 with its `statusnotifier` plugin at the bottom edge, under openbox.
  lxqt: {
    env: { XDG_CURRENT_DESKTOP: 'LXQt', XDG_CONFIG_DIRS: '/etc/xdg:/usr/share' },
    config: { file: 'lxqt-panel.conf', to: '.config/lxqt/panel.conf' },
    windowManager: startOpenbox,
    command: 'lxqt-panel',
  },
  // xfce4-panel 4.18 at the top edge with its status tray, under xfwm4 as XFCE starts it.
  xfce: {
    env: { XDG_CURRENT_DESKTOP: 'XFCE' },
    config: {
      file: 'xfce4-panel.xml',
      to: '.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml',
    },
    windowManager: startXfwm,
    command: 'xfce4-panel',
  },
};

/**
 * Starts the real panel with its window manager on the desktop's display, in a home folder
 * prepared with its configuration, and waits until the panel's own StatusNotifierWatcher is on
 * the session bus with its host registered. Returns the panel and the environment it runs in.
 */
export async function startRealPanel(
  panel: RealPanel,
  home: string,
  desktopEnv: NodeJS.ProcessEnv,
  keep: (child: Child) => void,
): Promise<{ child: Child; env: NodeJS.ProcessEnv }> {
  const setup = PANELS[panel];
  const to = join(home, setup.config.to);
  mkdirSync(join(to, '..'), { recursive: true });
  copyFileSync(fileURLToPath(new URL(`./real-panel/${setup.config.file}`, import.meta.url)), to);
  const env = { ...desktopEnv, ...setup.env };
  await setup.windowManager(env, keep);
  const child = start(setup.command, setup.command, [], env);
  keep(child);
  const sessionBus = env['DBUS_SESSION_BUS_ADDRESS'] ?? '';
  await waitFor(`the ${setup.command} StatusNotifierWatcher`, async () => {
    if (!child.running) throw new Error(`${setup.command} exited:\n${child.output.join('\n')}`);
    const reply = await watcherProperty(sessionBus, 'IsStatusNotifierHostRegistered').catch(
      () => '',
    );
    return reply.includes('true') ? true : undefined;
  });
  return { child, env };
}

/** The items registered with the panel's watcher, as "service/path". */
export async function panelTrayItems(sessionBus: string): Promise<string[]> {
  return replyStrings(await watcherProperty(sessionBus, 'RegisteredStatusNotifierItems'));
}

function startXfwm(env: NodeJS.ProcessEnv, keep: (child: Child) => void): Promise<void> {
  return startWindowManager('xfwm4', ['--compositor=off'], env, keep);
}

function watcherProperty(sessionBus: string, name: string): Promise<string> {
  return dbusCall(
    sessionBus,
    WATCHER,
    '/StatusNotifierWatcher',
    'org.freedesktop.DBus.Properties.Get',
    [`string:${WATCHER}`, `string:${name}`],
  );
}
