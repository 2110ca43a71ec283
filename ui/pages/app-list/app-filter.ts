import { removeAppSuffix, type InstalledApp } from './installed-app';

/** Text as the filter compares it: lower case, without accents, blanks collapsed. */
function foldedForFilter(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{Mn}/gu, '')
    .toLocaleLowerCase()
    .replace(/\s+/g, ' ')
    .trim();
}

/** The applications whose shown name holds the query (any case, with or without accents). */
export function filteredApps(
  apps: readonly InstalledApp[],
  query: string,
): readonly InstalledApp[] {
  const wanted = foldedForFilter(query);
  if (!wanted) return apps;
  return apps.filter((app) => foldedForFilter(removeAppSuffix(app.name)).includes(wanted));
}
