/** An installed application as `get_installed_and_running` reports it. */
export interface InstalledApp {
  /** Path of its icon file, or empty / null when it has none. */
  readonly icon: string | null;
  readonly name: string;
  /** Identifies the application everywhere (watch list, running checks). */
  readonly path: string;
  /** Whether it was running when the list was made. */
  readonly running: boolean;
  /** False when a running check cannot tell that it runs (a launcher of another program). */
  readonly recognisable?: boolean;
}

const SUFFIX = '.app';

/** The name to show: one trailing ".app" (exactly, case-sensitive) removed. */
export function removeAppSuffix(name: string): string {
  return name.endsWith(SUFFIX) ? name.slice(0, -SUFFIX.length) : name;
}

/** Paths in ticking order: `path` removed when it is there, else appended. */
export function toggledSelection(selected: readonly string[], path: string): string[] {
  return selected.includes(path) ? selected.filter((entry) => entry !== path) : [...selected, path];
}

/**
 * The host's answer as records; entries without a path or a name are left out. Anything but a
 * list is a failure, so that a broken answer never empties the watch list.
 */
export function installedAppsFrom(answer: unknown): InstalledApp[] {
  if (!Array.isArray(answer)) throw new TypeError('the application list is not a list');
  return answer.filter(
    (record): record is InstalledApp =>
      typeof record === 'object' &&
      record !== null &&
      typeof (record as InstalledApp).path === 'string' &&
      typeof (record as InstalledApp).name === 'string',
  );
}
