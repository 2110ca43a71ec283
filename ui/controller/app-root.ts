import { LitElement, css, html } from 'lit';
import { createServices, type Services } from './services';

/** The root view of the popover. Creating it starts the UI's services. */
export class AppRoot extends LitElement {
  static override styles = css`
    :host {
      display: block;
    }
  `;

  readonly services: Services;

  constructor() {
    super();
    this.services = createServices();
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
