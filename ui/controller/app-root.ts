import { LitElement, css, html } from 'lit';
import { documentLanguage } from '../i18n/document-language';
import { AppResize } from './popover/app-resize';
import { observeContentSize } from './popover/content-size-observer';
import { DomPageOutlet } from './popover/dom-page-outlet';
import { bindPageTitle } from './popover/page-title';
import { listenForEscape } from './popover/escape-key';
import { renderSettled } from './popover/render-settled';
import { createServices, type Services } from './services';
import { bindThemeToDocument } from './theme-document';

/**
 * The root view of the popover. Creating it starts the UI's services; it holds the current page,
 * keeps the window as tall as that page, and hides the window on Escape.
 */
export class AppRoot extends LitElement {
  static override styles = css`
    :host {
      display: block;
    }
  `;

  readonly services: Services;
  private readonly appResize = new AppResize();
  private stopObserving: (() => void) | undefined;
  private stopEscape: (() => void) | undefined;
  private stopTitle: (() => void) | undefined;

  constructor() {
    super();
    this.services = createServices({ documentLanguage });
    bindThemeToDocument(this.services.theme);
    // No context menu anywhere in the popover.
    this.addEventListener('contextmenu', (event) => event.preventDefault());
    this.services.popover.attachContent({ fitWindow: () => this.fitWindow() });
  }

  override connectedCallback(): void {
    super.connectedCallback();
    this.stopObserving = observeContentSize(this, (size) => this.appResize.observed(size));
    this.stopTitle = bindPageTitle(this.services.router.current, this.services.locale.translator);
    // On the whole page, so the key works wherever the focus is, even on no element at all.
    this.stopEscape = listenForEscape(window, () => {
      this.services.popover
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
    if (outlet) this.services.router.attach(new DomPageOutlet(outlet, this.services.pages));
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
