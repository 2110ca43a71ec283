import type { AppIconService } from './app-icon-service';

/** Icons are fetched for rows this close to the visible part of the list. */
const ICON_MARGIN = '160px';

/**
 * Fetches a row's icon the first time the row comes near the visible part of the list, and keeps
 * the converted icons for every later list. Rows carry their index in `data-index`.
 */
export class IconLoader {
  /** Data URLs of converted icons by icon path. */
  private readonly urls = new Map<string, string>();
  private observer: IntersectionObserver | undefined;
  private observedRows = 0;
  private iconPaths: readonly (string | null)[] = [];
  private generation = 0;

  constructor(
    private readonly service: () => AppIconService,
    /** Called when an icon of the current rows is ready to show. */
    private readonly onIcon: () => void,
  ) {}

  /** The icon's data URL once converted. */
  url(iconPath: string | null): string | undefined {
    return iconPath ? this.urls.get(iconPath) : undefined;
  }

  /** New rows follow: their icon paths by index, none watched yet. */
  reset(iconPaths: readonly (string | null)[]): void {
    this.iconPaths = iconPaths;
    this.generation++;
    this.observedRows = 0;
    this.observer?.disconnect();
  }

  /** Watches the rows built since the last call, within `list`. */
  watchNewRows(list: Element, rows: HTMLCollection): void {
    // The list element is made anew after an empty list.
    if (this.observer?.root !== list) {
      this.observer?.disconnect();
      this.observer = new IntersectionObserver(
        (entries, observer) => this.onRowsSeen(entries, observer),
        { root: list, rootMargin: ICON_MARGIN },
      );
      this.observedRows = 0;
    }
    for (let index = this.observedRows; index < rows.length; index++) {
      const icon = this.iconPaths[index];
      if (icon && !this.urls.has(icon)) this.observer.observe(rows[index]);
    }
    this.observedRows = rows.length;
  }

  stop(): void {
    this.observer?.disconnect();
    this.observer = undefined;
  }

  // The first sighting fetches the icon; later ones do nothing.
  private onRowsSeen(entries: IntersectionObserverEntry[], observer: IntersectionObserver): void {
    const generation = this.generation;
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      observer.unobserve(entry.target);
      const index = Number((entry.target as HTMLElement).dataset['index']);
      const iconPath = this.iconPaths[index];
      if (!iconPath) continue;
      this.service()
        .getIcon(iconPath)
        .then(
          (url) => {
            // A new list keeps what is converted: its rows show it as they are built.
            this.urls.set(iconPath, url);
            if (generation === this.generation) this.onIcon();
          },
          (error: unknown) => console.error('Failed to load app icon:', iconPath, error),
        );
    }
  }
}
