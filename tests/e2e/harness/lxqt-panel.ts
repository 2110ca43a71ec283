import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { dbusCall, replyStrings } from './dbus';
import { type Child, start, waitFor } from './processes';
import { startOpenbox } from './x11';

const PANEL_CONFIG = fileURLToPath(new URL('./real-panel/lxqt-panel.conf', import.meta.url));
const WATCHER = 'org.kde.StatusNotifierWatcher';

/** What LXQt's session sets up for its panel, on top of the desktop's own environment. */
export function lxqtEnvironment(env: NodeJS.ProcessEnv): NodeJS.ProcessEnv {
  return { ...env, XDG_CURRENT_DESKTOP: 'LXQt', XDG_CONFIG_DIRS: '/etc/xdg:/usr/share' };
}

/** Puts a panel holding the `statusnotifier` plugin into the home folder's LXQt configuration. */
export function prepareLxqtHome(home: string): void {
  const folder = join(home, '.config/lxqt');
  mkdirSync(folder, { recursive: true });
  copyFileSync(PANEL_CONFIG, join(folder, 'panel.conf'));
}

/**
 * Starts the window manager `openbox`, then the real `lxqt-panel`, and waits until the panel's
 * own StatusNotifierWatcher is on the session bus with its host registered.
 */
export async function startLxqtPanel(
  env: NodeJS.ProcessEnv,
  keep: (child: Child) => void,
): Promise<Child> {
  // The panel places and reserves itself through the window manager.
  await startOpenbox(env, keep);
  const panel = start('lxqt-panel', 'lxqt-panel', [], env);
  keep(panel);
  const sessionBus = env['DBUS_SESSION_BUS_ADDRESS'] ?? '';
  await waitFor('the panel’s StatusNotifierWatcher', async () => {
    if (!panel.running) throw new Error(`lxqt-panel exited:\n${panel.output.join('\n')}`);
    const reply = await watcherProperty(sessionBus, 'IsStatusNotifierHostRegistered').catch(
      () => '',
    );
    return reply.includes('true') ? true : undefined;
  });
  return panel;
}

/** The items registered with the panel's watcher, as "service/path". */
export async function lxqtTrayItems(sessionBus: string): Promise<string[]> {
  return replyStrings(await watcherProperty(sessionBus, 'RegisteredStatusNotifierItems'));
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
