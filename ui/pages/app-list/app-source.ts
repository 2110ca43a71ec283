import { apps } from '../../host/apps';
import type { PageSettings } from '../page-services';
import { installedAppsFrom, type InstalledApp } from './installed-app';

/** Where the list comes from: the host's installed applications, checked. */
export type AppSource = () => Promise<InstalledApp[]>;

export const hostAppSource: AppSource = async () =>
  installedAppsFrom(await apps.installedAndRunning());

/**
 * Reads the installed applications; a list that arrived whole also drops the watched paths that
 * are no longer installed. A failure gives null and leaves the watch list alone.
 */
export async function readInstalledApps(
  source: AppSource,
  settings: PageSettings,
): Promise<InstalledApp[] | null> {
  let list: InstalledApp[];
  try {
    list = await source();
  } catch (error) {
    console.error('Failed to read the installed applications:', error);
    return null;
  }
  settings.cleanupUninstalledApps(list.map((app) => app.path));
  return list;
}
