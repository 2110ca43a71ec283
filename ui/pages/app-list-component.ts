import { LitElement, html, nothing, type PropertyValues } from 'lit';
import { keyed } from 'lit/directives/keyed.js';
import { live } from 'lit/directives/live.js';
import { Apple } from 'lucide';
import { untracked } from '@preact/signals-core';
import { invoke } from '../host/host';
import { popoverWindow } from '../host/window';
import { translate } from '../i18n/translate-directive';
import { appIconService, type AppIconService } from './app-list/app-icon-service';
import { LIST_HEIGHT, LIST_PADDING, ROW_HEIGHT, appListStyles } from './app-list/app-list-styles';
import { removeAppSuffix, toggledSelection, type InstalledApp } from './app-list/installed-app';
import { ReloadGate } from './app-list/reload-gate';
import type { PageServices } from './page-services';
import { buttonStyles } from './shared/button-styles';
import { ConnectedEffect, renderOnChange } from './shared/connected-effect';
import { footerStyles } from './shared/footer-styles';
import { glyph } from './shared/glyph';
import { visuallyHiddenStyles } from './shared/visually-hidden-styles';

/** How far below the visible part rows are built in advance. */
const BUILD_AHEAD_PX = LIST_HEIGHT;
/** Icons are fetched for rows this close to the visible part of the list. */
const ICON_MARGIN = '160px';

/**
 * The application list page: the user ticks the applications whose running keeps the computer
 * awake. The list builds its rows as it is scrolled and keeps every row it has built; icons are
 * converted only for rows near the visible part.
 */
export class AppListComponent extends LitElement {
  static override properties = {
    apps: { state: true },
    selected: { state: true },
    builtRows: { state: true },
  };

  static override styles = [buttonStyles, footerStyles, visuallyHiddenStyles, appListStyles];

  /** Set by the router before the element is connected. */
  services!: PageServices;
  /** Where icons come from; the UI-wide service unless a test gives another. */
  iconService: AppIconService = appIconService;

  /** The installed applications in the host's order; the previous list stays during a reload. */
  apps: readonly InstalledApp[] = [];
  /** Ticked paths in ticking order; reset to the watch list whenever that changes. */
  selected: readonly string[] = [];
  /** How many rows of the current list exist. */
  private builtRows = initialRows();
  /** Bumped for every new list: its rows are built anew. */
  private generation = 0;
  private readonly iconUrls = new Map<number, string>();
  private observedRows = 0;
  private iconObserver: IntersectionObserver | undefined;
  private readonly reloads = new ReloadGate();
  private loadedOnce = false;

  constructor() {
    super();
    new ConnectedEffect(this, () => {
      const watched = this.services.appWatcher.apps.value;
      this.selected = [...watched];
    });
    let lastNavigation: number | undefined;
    new ConnectedEffect(this, () => {
      const navigation = this.services.navigations.value;
      if (lastNavigation !== undefined && navigation !== lastNavigation) untracked(() => this.reload());
      lastNavigation = navigation;
    });
    // The rows' names for assistive technology follow the language.
    renderOnChange(this, () => void this.services.locale.current.value);
  }

  override connectedCallback(): void {
    super.connectedCallback();
    if (!this.loadedOnce) {
      this.loadedOnce = true;
      this.reload();
    }
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.iconObserver?.disconnect();
    this.iconObserver = undefined;
  }

  /**
   * The installed applications from the host; on success the watch list loses the paths that
   * are no longer installed. A failure gives an empty list and leaves the watch list alone.
   */
  async getApps(): Promise<InstalledApp[]> {
    try {
      const apps = installedApps(await invoke<unknown>('get_installed_and_running'));
      this.services.settings.cleanupUninstalledApps(apps.map((app) => app.path));
      return apps;
    } catch (error) {
      console.error('Error reading /Applications:', error);
      return [];
    }
  }

  toggleSelection(path: string): void {
    this.selected = toggledSelection(this.selected, path);
  }

  /** Makes the ticked applications the watch list, after stopping a running awake state. */
  async submit(): Promise<void> {
    const { caffeinate, appWatcher } = this.services;
    if (caffeinate.running.peek()) await caffeinate.stop();
    appWatcher.watch(this.selected);
    await popoverWindow.hide();
  }

  /** Loads the list again unless a load is running or one started less than 500 ms ago. */
  private reload(): void {
    if (!this.reloads.tryStart()) return;
    this.getApps()
      .then((apps) => this.showList(apps))
      .finally(() => this.reloads.finish());
  }

  private showList(apps: InstalledApp[]): void {
    this.apps = apps;
    this.generation++;
    // The list keeps its scroll position; the new rows must reach as far as the old ones did.
    const list = this.renderRoot.querySelector<HTMLElement>('.list');
    this.builtRows = list ? Math.max(initialRows(), rowsToReach(list)) : initialRows();
    this.iconUrls.clear();
    this.observedRows = 0;
    this.iconObserver?.disconnect();
  }

  protected override firstUpdated(): void {
    this.iconObserver = this.makeIconObserver();
  }

  protected override updated(_changed: PropertyValues<this>): void {
    this.observeNewRows();
  }

  override render() {
    const rowCount = Math.min(this.builtRows, this.apps.length);
    const selected = new Set(this.selected);
    const rows = this.apps.slice(0, rowCount).map((app, index) => this.renderRow(app, index, selected.has(app.path)));
    const rest = (this.apps.length - rowCount) * ROW_HEIGHT + LIST_PADDING;
    return html`
      <h2 class="visually-hidden">${translate(this.services.locale.translator, 'apps.heading')}</h2>
      <div class="list" @scroll=${this.onScroll}>
        ${keyed(
          this.generation,
          html`<div class="rows">${rows}</div>
            <div class="rest" style="height: ${rest}px"></div>`,
        )}
      </div>
      <div class="footer">
        <button class="primary" type="button" @click=${this.onSubmitClick}>
          ${translate(this.services.locale.translator, 'apps.button', { value: this.selected.length })}
        </button>
      </div>
    `;
  }

  private renderRow(app: InstalledApp, index: number, ticked: boolean) {
    const url = this.iconUrls.get(index);
    const name = removeAppSuffix(app.name);
    return html`<label class="row" data-index=${index}>
      <span class="icon">
        ${url === undefined
          ? html`<span class="placeholder">${glyph(Apple, 16)}</span>`
          : html`<img src=${url} alt="" loading="lazy" width="24" height="24" />`}
        ${app.running ? html`<span class="running" aria-hidden="true"></span>` : nothing}
      </span>
      <span class="name">${name}</span>
      <input
        type="checkbox"
        aria-label=${app.running ? this.services.locale.translator.translate('apps.running', { name }) : name}
        .checked=${live(ticked)}
        @change=${() => this.toggleSelection(app.path)}
      />
    </label>`;
  }

  private readonly onScroll = (event: Event): void => {
    const wanted = Math.min(this.apps.length, rowsToReach(event.currentTarget as HTMLElement));
    // Rows once built stay: the count only grows.
    if (wanted > this.builtRows) this.builtRows = wanted;
  };

  private readonly onSubmitClick = (): void => {
    this.submit().catch((error: unknown) => console.error('Failed to monitor apps:', error));
  };

  private makeIconObserver(): IntersectionObserver {
    const list = this.renderRoot.querySelector('.list');
    return new IntersectionObserver((entries, observer) => this.onRowsSeen(entries, observer), {
      root: list,
      rootMargin: ICON_MARGIN,
    });
  }

  private observeNewRows(): void {
    const observer = (this.iconObserver ??= this.makeIconObserver());
    const rows = this.renderRoot.querySelector('.rows')?.children;
    if (!rows) return;
    for (let index = this.observedRows; index < rows.length; index++) {
      if (this.apps[index]?.icon) observer.observe(rows[index] as Element);
    }
    this.observedRows = rows.length;
  }

  // The first time a row comes near the visible part its icon is fetched; later sightings do nothing.
  private onRowsSeen(entries: IntersectionObserverEntry[], observer: IntersectionObserver): void {
    const generation = this.generation;
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      observer.unobserve(entry.target);
      const index = Number((entry.target as HTMLElement).dataset['index']);
      const iconPath = this.apps[index]?.icon;
      if (!iconPath) continue;
      this.iconService.getIcon(iconPath).then(
        (url) => {
          if (generation !== this.generation) return;
          this.iconUrls.set(index, url);
          this.requestUpdate();
        },
        (error: unknown) => console.error('Failed to load app icon:', iconPath, error),
      );
    }
  }
}

function initialRows(): number {
  return Math.ceil((LIST_HEIGHT + BUILD_AHEAD_PX - LIST_PADDING) / ROW_HEIGHT);
}

/** Rows needed to fill the visible part of the list and the part below it that is built ahead. */
function rowsToReach(list: HTMLElement): number {
  return Math.ceil((list.scrollTop + list.clientHeight + BUILD_AHEAD_PX - LIST_PADDING) / ROW_HEIGHT);
}

/** The host's answer as records; anything else is a failure, so the watch list is not touched. */
function installedApps(answer: unknown): InstalledApp[] {
  if (!Array.isArray(answer)) throw new TypeError('the application list is not a list');
  return answer.filter(
    (record): record is InstalledApp =>
      typeof record === 'object' &&
      record !== null &&
      typeof (record as InstalledApp).path === 'string' &&
      typeof (record as InstalledApp).name === 'string',
  );
}

customElements.define('app-app-list', AppListComponent);

declare global {
  interface HTMLElementTagNameMap {
    'app-app-list': AppListComponent;
  }
}
