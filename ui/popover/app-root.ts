import { LitElement, css, html } from 'lit';
import type { PageServices } from '../pages/page-services';
import { AppResize } from './app-resize';
import { observeContentSize } from './content-size-observer';
import { ControllerProxy } from './controller-proxy';
import { documentLanguage } from './document-language';
import { DomPageOutlet } from './dom-page-outlet';
import { listenForEscape } from './escape-key';
import { bindPageTitle } from './page-title';
import { Popover } from './popover';
import { PopoverSession } from './popover-session';
import { renderSettled } from './render-settled';
import { Router } from './router';
import { ROUTES } from './routes';
import { bindThemeToDocument } from './theme-document';

/**
 * The root view of the popover. Creating it connects the page to the controller in the resident;
 * it holds the current page, keeps the window as tall as that page, and hides the window on
 * Escape.
 */
export class AppRoot extends LitElement {
  static override styles = css`
    :host {
      display: block;
    }
  `;

  /** The controller's state and commands. */
  readonly controller = new ControllerProxy(documentLanguage);
  readonly router = new Router(ROUTES);
  readonly windowControl = new Popover(this.router);
  /** What the router hands to each page. */
  readonly pages: PageServices;
  private readonly session = new PopoverSession(this.controller, this.windowControl, () =>
    this.router.preload(),
  );
  private readonly appResize = new AppResize();
  private stopObserving: (() => void) | undefined;
  private stopEscape: (() => void) | undefined;
  private stopTitle: (() => void) | undefined;

  constructor() {
    super();
    const { locale, settings, caffeinate, appWatcher, shortcut } = this.controller;
    this.pages = {
      locale,
      settings,
      caffeinate,
      appWatcher,
      shortcut,
      windowOpenedAt: this.windowControl.windowOpenedAt,
      navigations: this.router.navigations,
    };
    bindThemeToDocument(this.controller.theme);
    // No context menu anywhere in the popover.
    this.addEventListener('contextmenu', (event) => event.preventDefault());
    this.windowControl.attachContent({ fitWindow: () => this.fitWindow() });
    this.session
      .start()
      .catch((error: unknown) => console.error('Failed to start the popover page:', error));
  }

  override connectedCallback(): void {
    super.connectedCallback();
    this.stopObserving = observeContentSize(this, (size) => this.appResize.observed(size));
    this.stopTitle = bindPageTitle(this.router.current, this.controller.locale.translator);
    // On the whole page, so the key works wherever the focus is, even on no element at all.
    this.stopEscape = listenForEscape(window, () => {
      this.windowControl
        .hideWindow()
        .catch((error: unknown) => console.error('Failed to hide the popover:', error));
    });
  }

  override disconnectedCallback(): void {
    this.stopObserving?.();
    this.stopObserving = undefined;
    this.stopEscape?.();
    this.stopEscape = undefined;
    this.stopTitle?.();
    this.stopTitle = undefined;
    this.appResize.dispose();
    super.disconnectedCallback();
  }

  // A hidden page renders no frames, so its size is not observed until it shows: measure it.
  private async fitWindow(): Promise<void> {
    await renderSettled(this);
    await this.appResize.fitNow((width) => this.heightAtWidth(width));
  }

  // Until the window first shows, the page's viewport is not the window's size: lay the view out
  // at the window's width for the measure.
  private heightAtWidth(width: number): number {
    this.style.width = `${width}px`;
    try {
      return this.getBoundingClientRect().height;
    } finally {
      this.style.removeProperty('width');
    }
  }

  override firstUpdated(): void {
    const outlet = this.renderRoot.querySelector('main');
    if (outlet) this.router.attach(new DomPageOutlet(outlet, this.pages));
  }

  override render() {
    return html`<main></main>`;
  }
}

customElements.define('app-root', AppRoot);

declare global {
  interface HTMLElementTagNameMap {
    'app-root': AppRoot;
  }
}
