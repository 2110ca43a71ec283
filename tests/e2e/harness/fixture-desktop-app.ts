import { chmodSync, copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { solidPng } from './fixture-app';
import { start, type Child } from './processes';

/** An application installed the Linux way: a desktop entry, a program in PATH, a themed icon. */
export interface FixtureDesktopApp {
  name: string;
  /** The desktop entry file: what the program lists as the application's path. */
  path: string;
  executable: string;
  /** The 64-pixel PNG in the icon theme, base64: what the page should show. */
  iconPngBase64: string;
  /** Runs the program (a copy of sleep) until it is stopped. */
  launch(): Child;
}

/** Where the fixture's system-wide data lies; give it to Kelo as XDG_DATA_DIRS. */
export function systemDataFolder(home: string): string {
  return join(home, 'system/share');
}

/** Where the fixture's programs lie; put it first in Kelo's PATH. */
export function programFolder(home: string): string {
  return join(home, 'bin');
}

const ICON_THEME_INDEX = `[Icon Theme]
Name=Hicolor
Directories=16x16/apps,64x64/apps

[16x16/apps]
Size=16
Type=Threshold

[64x64/apps]
Size=64
Type=Threshold
`;

/**
 * Installs `name` under the home folder as a desktop would: `PROGRAM` (a copy of sleep) in the
 * program folder, SYSTEM/applications/PROGRAM.desktop naming it by its bare name with a field
 * code, and the hicolor theme holding its icon at 16 pixels (another colour) and at 64 pixels.
 */
export function makeFixtureDesktopApp(
  home: string,
  name: string,
  program: string,
  rgb: [number, number, number],
): FixtureDesktopApp {
  const bin = programFolder(home);
  mkdirSync(bin, { recursive: true });
  const executable = join(bin, program);
  copyFileSync('/bin/sleep', executable);
  chmodSync(executable, 0o755);

  const share = systemDataFolder(home);
  const icons = join(share, 'icons/hicolor');
  mkdirSync(join(icons, '16x16/apps'), { recursive: true });
  mkdirSync(join(icons, '64x64/apps'), { recursive: true });
  writeFileSync(join(icons, 'index.theme'), ICON_THEME_INDEX);
  const png = solidPng(64, rgb);
  writeFileSync(join(icons, '64x64/apps', `${program}.png`), png);
  writeFileSync(join(icons, '16x16/apps', `${program}.png`), solidPng(16, [0, 0, 0]));

  const entries = join(share, 'applications');
  mkdirSync(entries, { recursive: true });
  const path = join(entries, `${program}.desktop`);
  writeFileSync(
    path,
    `[Desktop Entry]\nType=Application\nName=${name}\nName[de]=${name} (de)\nExec=${program} %U\nIcon=${program}\nCategories=Utility;\n`,
  );

  return {
    name,
    path,
    executable,
    iconPngBase64: png.toString('base64'),
    launch: () => start(name, executable, ['600']),
  };
}
