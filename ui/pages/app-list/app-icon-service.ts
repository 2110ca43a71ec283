import { apps } from '../../host/apps';

const DATA_URL_PREFIX = 'data:image/png;base64,';

/** Turns an icon file into PNG data in base64 (the host's `icns_to_png_base64`). */
export type IconConverter = (iconPath: string) => Promise<string>;

const hostConverter: IconConverter = (iconPath) => apps.iconAsPng(iconPath);

/**
 * Application icons as PNG data URLs, converted on first use and kept for the life of the UI, so
 * that reloading the list or reopening the page converts no icon twice.
 */
export class AppIconService {
  /** Icon path to data URL; entries are added on success and never removed. */
  readonly cache = new Map<string, string>();
  // Rows that show the same icon at the same time share one conversion.
  private readonly inFlight = new Map<string, Promise<string>>();

  constructor(private readonly convert: IconConverter = hostConverter) {}

  /** The PNG data URL of the icon file; rejects with the host's error when it cannot convert. */
  getIcon(iconPath: string): Promise<string> {
    const cached = this.cache.get(iconPath);
    if (cached !== undefined) return Promise.resolve(cached);
    let pending = this.inFlight.get(iconPath);
    if (!pending) {
      pending = this.convert(iconPath)
        .then((base64) => {
          const url = DATA_URL_PREFIX + base64;
          this.cache.set(iconPath, url);
          return url;
        })
        .finally(() => this.inFlight.delete(iconPath));
      this.inFlight.set(iconPath, pending);
    }
    return pending;
  }
}

/** The one instance of the UI; its cache outlives every page. */
export const appIconService = new AppIconService();
