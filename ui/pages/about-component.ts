import { LitElement, css, html } from 'lit';
import { ExternalLink } from 'lucide';
import { app } from '../host/app';
import { popoverWindow } from '../host/window';
import { translate } from '../i18n/translate-directive';
import { IS_MAC } from '../platform';
import { versionText } from './about/version-text';
import type { PageServices } from './page-services';
import { buttonStyles } from './shared/button-styles';
import { glyph } from './shared/glyph';

/** The product picture, a UI asset beside the document. */
const PICTURE = '/icons/kelo.png';

/** The About page: picture, name, version and build, publisher line, website and close buttons. */
export class AboutComponent extends LitElement {
  static override properties = {
    appName: { state: true },
    version: { state: true },
  };

  static override styles = [
    buttonStyles,
    css`
      :host {
        display: flex;
        flex-direction: column;
        align-items: center;
        padding: 32px 24px 16px;
        text-align: center;
      }
      img {
        display: block;
        width: 64px;
        height: 64px;
        border-radius: 18px;
        box-shadow: 0 1px 3px 0 rgba(0, 0, 0, 0.1), 0 1px 2px -1px rgba(0, 0, 0, 0.1);
      }
      h1 {
        margin: 12px 0 0;
        font-size: 16px;
        font-weight: 600;
        line-height: 24px;
        letter-spacing: -0.025em;
      }
      p {
        margin: 0;
        color: var(--muted-foreground);
      }
      .version {
        margin-top: 2px;
        font-size: 12px;
        line-height: 16px;
      }
      .hero {
        margin-top: 12px;
        font-size: 14px;
        line-height: 20px;
      }
      .copyright {
        margin-top: 16px;
        font-size: 12px;
        line-height: 16px;
      }
      .actions {
        display: flex;
        flex-direction: column;
        gap: 8px;
        width: 100%;
        margin-top: 16px;
      }
    `,
  ];

  /** Set by the router before the element is connected. */
  services!: PageServices;

  appName = 'kelo';
  /** The version, with the build number in parentheses when there is one; empty until known. */
  version = '';
  /** Taken once, when the page is made. */
  readonly year = new Date().getFullYear();
  private loading: Promise<void> | undefined;

  override connectedCallback(): void {
    super.connectedCallback();
    this.loading ??= this.load();
  }

  /** Fills the name and the version line from the shell and the host. */
  async load(): Promise<void> {
    let name: string;
    let version: string;
    try {
      [name, version] = await Promise.all([app.name(), app.version()]);
    } catch (error) {
      console.error('Failed to load app info:', error);
      return;
    }
    this.appName = name;
    let buildNumber: unknown = null;
    try {
      buildNumber = await app.buildNumber();
    } catch {
      // Counts as no build number.
    }
    this.version = versionText(version, buildNumber);
  }

  /** Asks the host to open the product website; does not wait for it. */
  openWebsite(): void {
    app.openWebsite().catch((error: unknown) => console.error('Failed to open website:', error));
  }

  close(): Promise<null> {
    return popoverWindow.hide();
  }

  override render() {
    const { translator } = this.services.locale;
    return html`
      <img src=${PICTURE} alt="" width="64" height="64" />
      <h1>${this.appName}</h1>
      <p class="version">${translate(translator, 'about.version', { value: this.version })}</p>
      <p class="hero">${translate(translator, IS_MAC ? 'about.heroMac' : 'about.hero')}</p>
      <p class="copyright">${translate(translator, 'about.copyright', { year: this.year })}</p>
      <div class="actions">
        <button class="primary" type="button" @click=${() => this.openWebsite()}>
          ${glyph(ExternalLink, 16)} ${translate(translator, 'menu.visitWebsite')}
        </button>
        <button class="ghost" type="button" @click=${this.onCloseClick}>${translate(translator, 'about.close')}</button>
      </div>
    `;
  }

  private readonly onCloseClick = (): void => {
    this.close().catch((error: unknown) => console.error('Failed to hide the popover:', error));
  };
}

customElements.define('app-about', AboutComponent);

declare global {
  interface HTMLElementTagNameMap {
    'app-about': AboutComponent;
  }
}
