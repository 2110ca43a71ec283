import { LitElement, html, nothing } from 'lit';
import { keyed } from 'lit/directives/keyed.js';
import { live } from 'lit/directives/live.js';
import { AppWindow } from 'lucide';
import { signal, untracked } from '@preact/signals-core';
import { popoverWindow } from '../host/window';
import { humanize } from '../i18n/humanize';
import { translate } from '../i18n/translate-directive';
import { secondsLeft } from '../shared/awake-status';
import { filteredApps } from './app-list/app-filter';
import { appIconService, type AppIconService } from './app-list/app-icon-service';
import { appListStyles } from './app-list/app-list-styles';
import { hostAppSource, readInstalledApps } from './app-list/app-source';
import { typesIntoFilter } from './app-list/filter-keys';
import { IconLoader } from './app-list/icon-loader';
import { removeAppSuffix, toggledSelection, type InstalledApp } from './app-list/installed-app';
import { ReloadGate } from './app-list/reload-gate';
import { initialRows, overflowsList, restHeight, rowsToReach } from './app-list/row-window';
import type { PageServices } from './page-services';
import { buttonStyles } from './shared/button-styles';
import { ConnectedEffect, renderOnChange } from './shared/connected-effect';
import { footerStyles } from './shared/footer-styles';
import { glyph } from './shared/glyph';
import { visuallyHiddenStyles } from './shared/visually-hidden-styles';

/** Where the list stands: not loaded yet, loaded, or its last load failed. */
type LoadState = 'loading' | 'loaded' | 'failed';

/**
 * The application list page: the user ticks the applications whose running keeps the computer
 * awake. The list builds its rows as it is scrolled and keeps every row it has built
 * (`row-window`); icons are converted only for rows near the visible part (`IconLoader`). A long
 * list gets a filter field, which typing anywhere on the page goes to (`filter-keys`); an empty
 * list says so.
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
  private readonly icons = new IconLoader(
    () => this.iconService,
    () => this.requestUpdate(),
  );
  private readonly reloads = new ReloadGate();
  private loadedOnce = false;
  /** The clock of the warning's time left; it ticks only while a timed run goes. */
  private readonly now = signal(Date.now());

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
    // Each opening starts with every application shown.
    let lastOpening: Date | null | undefined;
    new ConnectedEffect(this, () => {
      const openedAt = this.services.windowOpenedAt.value;
      if (lastOpening !== undefined && openedAt !== lastOpening)
        untracked(() => this.clearFilter());
      lastOpening = openedAt;
    });
    new ConnectedEffect(this, () => {
      const { running, status } = this.services.caffeinate;
      if (!running.value || secondsLeft(status.value, Date.now()) === null) return undefined;
      this.now.value = Date.now();
      const timer = setInterval(() => (this.now.value = Date.now()), 1000);
      return () => clearInterval(timer);
    });
    // The rows' names for assistive technology follow the language; the warning follows the run.
    renderOnChange(this, () => {
      void this.services.locale.current.value;
      void this.services.caffeinate.running.value;
      void this.services.caffeinate.status.value;
      void this.services.appWatcher.apps.value;
      void this.now.value;
    });
  }

  private clearFilter(): void {
    if (!this.filterText) return;
    this.filterText = '';
    this.rebuildRows(initialRows());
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
    this.icons.stop();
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
    // A failure comes as null, so the chain cannot reject.
    void readInstalledApps(hostAppSource, this.services.settings)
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
    this.icons.reset(this.shown.map((app) => app.icon));
  }

  private filterShown(): boolean {
    return overflowsList(this.apps.length);
  }

  protected override updated(): void {
    const list = this.renderRoot.querySelector('.list');
    const rows = list?.querySelector('.rows')?.children;
    if (list && rows) this.icons.watchNewRows(list, rows);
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
        ${this.renderRunWarning()}
        <button
          class="primary"
          type="button"
          ?disabled=${nothingToSubmit}
          aria-describedby=${this.runToEnd() ? 'ends-run' : nothing}
          @click=${this.onSubmitClick}
        >
          ${translate(translator, 'apps.button', { value: this.selected.length })}
        </button>
      </div>
    `;
  }

  /**
   * Pressing the button stops a run that goes: said before it is pressed, with the time left. A
   * run while apps are watched is the watch list's own, which the new list takes over.
   */
  private runToEnd(): boolean {
    const { caffeinate, appWatcher } = this.services;
    return caffeinate.running.value && appWatcher.apps.value.length === 0;
  }

  private renderRunWarning() {
    const { caffeinate, locale } = this.services;
    if (!this.runToEnd()) return nothing;
    const left = secondsLeft(caffeinate.status.value, this.now.value);
    const text =
      left === null
        ? locale.translator.translate('apps.endsRun.untimed')
        : locale.translator.translate('apps.endsRun.timed', { value: humanize(left) });
    return html`<p class="warning" id="ends-run">${text}</p>`;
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
    const rest = restHeight(shown.length, this.builtRows);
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
    const { translator } = this.services.locale;
    const url = this.icons.url(app.icon);
    const name = removeAppSuffix(app.name);
    // Said in words beside the name; the checkbox's name carries it for assistive technology.
    const status = app.running ? 'running' : app.recognisable === false ? 'unrecognised' : null;
    return html`<label class="row" data-index=${index}>
      <span class="icon">
        ${
          url === undefined
            ? html`<span class="placeholder">${glyph(AppWindow, 16)}</span>`
            : html`<img src=${url} alt="" loading="lazy" width="24" height="24" />`
        }
      </span>
      <span class="name">${name}</span>
      ${status ? html`<span class="status ${status}" aria-hidden="true">${translator.translate(`apps.status.${status}`)}</span>` : nothing}
      <input
        type="checkbox"
        aria-label=${status ? translator.translate(`apps.${status}`, { name }) : name}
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
    this.clearFilter();
  };

  /** Typing a character anywhere on the page goes to the filter field. */
  private readonly onWindowKeyDown = (event: KeyboardEvent): void => {
    if (!this.filterShown()) return;
    const filter = this.renderRoot.querySelector<HTMLInputElement>('.filter input');
    const target = event.composedPath()[0];
    if (!filter || target === filter) return;
    const focusedElsewhere = target instanceof HTMLElement && target !== document.body;
    // Focused now, the field receives the character this key types.
    if (typesIntoFilter(event, focusedElsewhere)) filter.focus();
  };
}

customElements.define('app-app-list', AppListComponent);

declare global {
  interface HTMLElementTagNameMap {
    'app-app-list': AppListComponent;
  }
}
