import { tileIcon } from './png';

export interface AppRecord {
  icon: string | null;
  name: string;
  path: string;
  running: boolean;
  recognisable?: boolean;
}

const app = (
  name: string,
  running = false,
  icon: string | null = `/Applications/${name}/Contents/Resources/AppIcon.icns`,
) => ({
  icon,
  name,
  path: `/Applications/${name}`,
  running,
});

/** A small desktop: names with and without ".app", running ones, one without an icon. */
export const SOME_APPS: AppRecord[] = [
  app('Calendar.app'),
  app('Firefox.app', true),
  app('Mail.app'),
  app('Terminal.app', true),
  app('Notes', false, ''),
  app('Xcode.app'),
  app('Visual Studio Code with a Rather Long Name.app', true),
  app('Photos.app'),
  app('Music.app'),
  app('Preview.app.app'),
  // A launcher that runs another program: its running cannot be told.
  {
    icon: null,
    name: 'UXTerm',
    path: '/usr/share/applications/debian-uxterm.desktop',
    running: false,
    recognisable: false,
  },
];

const PALETTE: [number, number, number][] = [
  [239, 68, 68],
  [249, 115, 22],
  [234, 179, 8],
  [34, 197, 94],
  [6, 182, 212],
  [59, 130, 246],
  [139, 92, 246],
  [236, 72, 153],
  [100, 116, 139],
  [20, 184, 166],
];

/** Converted icons for the apps that have an icon path, by that path. */
export function iconsFor(apps: readonly AppRecord[]): Record<string, string> {
  const icons: Record<string, string> = {};
  apps.forEach((record, index) => {
    if (record.icon) icons[record.icon] = tileIcon(...PALETTE[index % PALETTE.length]);
  });
  return icons;
}

/** `count` applications named App 0001 and up, every seventh running, all with icons. */
export function manyApps(count: number): AppRecord[] {
  return Array.from({ length: count }, (_, index) => {
    const name = `App ${String(index + 1).padStart(4, '0')}.app`;
    return app(name, index % 7 === 0);
  });
}
