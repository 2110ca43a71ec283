import { chmodSync, copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { Child, start } from '../../tests/e2e/harness/processes';

function infoPlist(name: string): string {
  return `<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key><string>${name}</string>
  <key>CFBundleIconFile</key><string>Icon</string>
</dict>
</plist>
`;
}

/** `count` application bundles in HOME/Applications, each with an XML Info.plist. */
export function seedBundles(home: string, count: number): void {
  for (let i = 0; i < count; i++) {
    const contents = join(home, 'Applications', `App ${i}.app`, 'Contents');
    mkdirSync(contents, { recursive: true });
    writeFileSync(join(contents, 'Info.plist'), infoPlist(`App ${i}`));
  }
}

/**
 * A running "application": a copy of sleep inside a bundle, so the app watcher finds it by its
 * executable's path. Returns the bundle path and the process.
 */
export function startWatchedApp(home: string): { bundle: string; child: Child } {
  const bundle = join(home, 'Applications', 'Bench Sleeper.app');
  const executable = join(bundle, 'Contents', 'MacOS', 'Bench Sleeper');
  mkdirSync(join(bundle, 'Contents', 'MacOS'), { recursive: true });
  writeFileSync(join(bundle, 'Contents', 'Info.plist'), infoPlist('Bench Sleeper'));
  copyFileSync('/bin/sleep', executable);
  chmodSync(executable, 0o755);
  return { bundle, child: start('watched app', executable, ['1000000']) };
}
