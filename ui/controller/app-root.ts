import { LitElement, css, html } from 'lit';
import { documentLanguage } from '../i18n/document-language';
import { AppResize } from './popover/app-resize';
import { observeContentSize } from './popover/content-size-observer';
import { DomPageOutlet } from './popover/dom-page-outlet';
import { createServices, type Services } from './services';
import { bindThemeToDocument } from './theme-document';

/**
 * The root view of the popover. Creating it starts the UI's services; it holds the current page
 * and keeps the window as tall as that page.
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

  constructor() {
    super();
    this.services = createServices({ documentLanguage });
    bindThemeToDocument(this.services.theme);
    // No context menu anywhere in the popover.
    this.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  override connectedCallback(): void {
    super.connectedCallback();
    this.stopObserving = observeContentSize(this, (size) => this.appResize.observed(size));
  }

  override disconnectedCallback(): void {
    this.stopObserving?.();
    this.stopObserving = undefined;
    this.appResize.dispose();
    super.disconnectedCallback();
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
