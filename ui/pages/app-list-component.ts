import { LitElement, html, nothing } from 'lit';
import { keyed } from 'lit/directives/keyed.js';
import { live } from 'lit/directives/live.js';
import { Apple } from 'lucide';
import { untracked } from '@preact/signals-core';
import { invoke } from '../host/host';
import { popoverWindow } from '../host/window';
import { translate } from '../i18n/translate-directive';
import { filteredApps } from './app-list/app-filter';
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
/** More applications than the list shows at once get a filter field. */
const FILTER_FROM = Math.floor((LIST_HEIGHT - LIST_PADDING) / ROW_HEIGHT) + 1;

/** Where the list stands: not loaded yet, loaded, or its last load failed. */
type LoadState = 'loading' | 'loaded' | 'failed';

/**
 * The application list page: the user ticks the applications whose running keeps the computer
 * awake. The list builds its rows as it is scrolled and keeps every row it has built; icons are
 * converted only for rows near the visible part. A long list gets a filter field, which typing
 * anywhere on the page goes to; an empty list says so.
 */
export class AppListComponent extends LitElement {
  static override properties = {
    apps: { state: true },
    selected: { state: true },
    builtRows: { state: true },
    loadState: { state: true },
    filterText: { state: true },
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
  loadState: LoadState = 'loading';
  /** What the filter field holds; applications whose name holds it are shown. */
  filterText = '';
  /** The applications shown: all of them, or those the filter lets through. */
  private shown: readonly InstalledApp[] = [];
  /** How many rows of the shown list exist. */
  private builtRows = initialRows();
  /** Bumped for every new list or filter: its rows are built anew. */
  private generation = 0;
  /** Data URLs of converted icons by icon path. */
  private readonly iconUrls = new Map<string, string>();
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
      if (lastNavigation !== undefined && navigation !== lastNavigation)
        untracked(() => this.reload());
      lastNavigation = navigation;
    });
    // The rows' names for assistive technology follow the language.
    renderOnChange(this, () => void this.services.locale.current.value);
  }

  override connectedCallback(): void {
    super.connectedCallback();
    window.addEventListener('keydown', this.onWindowKeyDown);
    if (!this.loadedOnce) {
      this.loadedOnce = true;
      this.reload();
    }
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    window.removeEventListener('keydown', this.onWindowKeyDown);
    this.iconObserver?.disconnect();
    this.iconObserver = undefined;
  }

  /**
   * The installed applications from the host; on success the watch list loses the paths that
   * are no longer installed. A failure gives null and leaves the watch list alone.
   */
  async getApps(): Promise<InstalledApp[] | null> {
    try {
      const apps = installedApps(await invoke<unknown>('get_installed_and_running'));
      this.services.settings.cleanupUninstalledApps(apps.map((app) => app.path));
      return apps;
    } catch (error) {
      console.error('Error reading /Applications:', error);
      return null;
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
    // getApps turns a failure into null, so the chain cannot reject.
    void this.getApps()
      .then((apps) => this.showList(apps))
      .finally(() => this.reloads.finish());
  }

  private showList(apps: InstalledApp[] | null): void {
    this.loadState = apps ? 'loaded' : 'failed';
    this.apps = apps ?? [];
    // The list keeps its scroll position; the new rows must reach as far as the old ones did.
    const list = this.renderRoot.querySelector<HTMLElement>('.list');
    this.rebuildRows(list ? Math.max(initialRows(), rowsToReach(list)) : initialRows());
  }

  /** Shows the applications the filter lets through, with new rows. */
  private rebuildRows(rows: number): void {
    this.shown = filteredApps(this.apps, this.filterShown() ? this.filterText : '');
    this.generation++;
    this.builtRows = rows;
    this.observedRows = 0;
    this.iconObserver?.disconnect();
  }

  private filterShown(): boolean {
    return this.apps.length >= FILTER_FROM;
  }

  protected override updated(): void {
    this.observeNewRows();
  }

  override render() {
    const { translator } = this.services.locale;
    // With nothing listed and nothing ticked, the button could only stop what runs.
    const nothingToSubmit =
      this.loadState !== 'loading' && this.apps.length === 0 && this.selected.length === 0;
    return html`
      <h2 class="visually-hidden">${translate(translator, 'apps.heading')}</h2>
      ${this.filterShown() ? this.renderFilter() : nothing}
      ${
        this.loadState !== 'loading' && this.apps.length === 0
          ? this.renderMessage(this.loadState === 'failed' ? 'apps.failed' : 'apps.empty')
          : this.renderList()
      }
      <div class="footer">
        <button class="primary" type="button" ?disabled=${nothingToSubmit} @click=${this.onSubmitClick}>
          ${translate(translator, 'apps.button', { value: this.selected.length })}
        </button>
      </div>
    `;
  }

  /** One line in place of rows. */
  private renderMessage(key: string) {
    return html`<p class="message" role="status">${translate(this.services.locale.translator, key)}</p>`;
  }

  private renderFilter() {
    const { translator } = this.services.locale;
    return html`<div class="filter">
      <input
        type="search"
        autocomplete="off"
        spellcheck="false"
        .value=${live(this.filterText)}
        placeholder=${translate(translator, 'apps.filter')}
        aria-label=${translate(translator, 'apps.filter')}
        @input=${this.onFilterInput}
        @keydown=${this.onFilterKeyDown}
      />
    </div>`;
  }

  private renderList() {
    const shown = this.shown;
    const rowCount = Math.min(this.builtRows, shown.length);
    const selected = new Set(this.selected);
    const rows = shown
      .slice(0, rowCount)
      .map((app, index) => this.renderRow(app, index, selected.has(app.path)));
    const rest = (shown.length - rowCount) * ROW_HEIGHT + LIST_PADDING;
    return html`<div class="list" @scroll=${this.onScroll}>
      ${keyed(
        this.generation,
        html`${
          shown.length === 0 && this.apps.length > 0 ? this.renderMessage('apps.noMatch') : nothing
        }
          <div class="rows">${rows}</div>
          <div class="rest" style="height: ${rest}px"></div>`,
      )}
    </div>`;
  }

  private renderRow(app: InstalledApp, index: number, ticked: boolean) {
    const url = app.icon ? this.iconUrls.get(app.icon) : undefined;
    const name = removeAppSuffix(app.name);
    return html`<label class="row" data-index=${index}>
      <span class="icon">
        ${
          url === undefined
            ? html`<span class="placeholder">${glyph(Apple, 16)}</span>`
            : html`<img src=${url} alt="" loading="lazy" width="24" height="24" />`
        }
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
    const wanted = Math.min(this.shown.length, rowsToReach(event.currentTarget as HTMLElement));
    // Rows once built stay: the count only grows.
    if (wanted > this.builtRows) this.builtRows = wanted;
  };

  private readonly onSubmitClick = (): void => {
    this.submit().catch((error: unknown) => console.error('Failed to monitor apps:', error));
  };

  private readonly onFilterInput = (event: Event): void => {
    this.filterText = (event.currentTarget as HTMLInputElement).value;
    this.rebuildRows(initialRows());
    const list = this.renderRoot.querySelector<HTMLElement>('.list');
    if (list) list.scrollTop = 0;
  };

  private readonly onFilterKeyDown = (event: KeyboardEvent): void => {
    // Escape empties the field first; a second one is left to the window.
    if (event.key !== 'Escape' || !this.filterText) return;
    event.preventDefault();
    event.stopPropagation();
    this.filterText = '';
    this.rebuildRows(initialRows());
  };

  /** Typing a character anywhere on the page goes to the filter field. */
  private readonly onWindowKeyDown = (event: KeyboardEvent): void => {
    if (!this.filterShown() || event.defaultPrevented || event.isComposing) return;
    if (event.key.length !== 1 || event.ctrlKey || event.metaKey || event.altKey) return;
    const filter = this.renderRoot.querySelector<HTMLInputElement>('.filter input');
    const target = event.composedPath()[0];
    if (!filter || target === filter) return;
    // Space still ticks the focused row.
    if (event.key === ' ' && target instanceof HTMLElement && target !== document.body) return;
    // Focused now, the field receives the character this key types.
    filter.focus();
  };

  private makeIconObserver(list: Element): IntersectionObserver {
    return new IntersectionObserver((entries, observer) => this.onRowsSeen(entries, observer), {
      root: list,
      rootMargin: ICON_MARGIN,
    });
  }

  private observeNewRows(): void {
    const list = this.renderRoot.querySelector('.list');
    const rows = list?.querySelector('.rows')?.children;
    if (!list || !rows) return;
    // The observer watches within the list, which is made anew after an empty list.
    if (this.iconObserver?.root !== list) {
      this.iconObserver?.disconnect();
      this.iconObserver = this.makeIconObserver(list);
      this.observedRows = 0;
    }
    const observer = this.iconObserver;
    for (let index = this.observedRows; index < rows.length; index++) {
      const icon = this.shown[index]?.icon;
      if (icon && !this.iconUrls.has(icon)) observer.observe(rows[index]);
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
      const iconPath = this.shown[index]?.icon;
      if (!iconPath) continue;
      this.iconService.getIcon(iconPath).then(
        (url) => {
          // A new list keeps what is converted: its rows show it as they are built.
          this.iconUrls.set(iconPath, url);
          if (generation === this.generation) this.requestUpdate();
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
  return Math.ceil(
    (list.scrollTop + list.clientHeight + BUILD_AHEAD_PX - LIST_PADDING) / ROW_HEIGHT,
  );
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
