/** The version as the About page shows it: "1.4.0 (57)", or "1.4.0" without a build number. */
export function versionText(version: string, buildNumber: unknown): string {
  return typeof buildNumber === 'string' && buildNumber !== ''
    ? `${version} (${buildNumber})`
    : version;
}
