import { LitElement, css, html, nothing } from 'lit';
import { live } from 'lit/directives/live.js';
import { popoverWindow } from '../host/window';
import { boundKeysText, keysText } from '../i18n/shortcut-keys';
import { translate } from '../i18n/translate-directive';
import type { ShortcutStatus } from '../shared/shortcut-status';
import type { PageServices } from './page-services';
import { buttonStyles } from './shared/button-styles';
import { ConnectedEffect, renderOnChange } from './shared/connected-effect';
import { footerStyles } from './shared/footer-styles';
import { captureKeys, type Capture } from './shortcut/key-capture';

/**
 * The shortcut page: the person presses the keys that start and stop Kelo from anywhere. The
 * field shows them as they are pressed and refuses a key without a modifier (function keys may
 * stand alone); Save keeps them, Clear removes the shortcut, Escape leaves without a change.
 * Below the field: why the keys pressed cannot be used, else what became of the saved ones.
 * While it is shown, the saved keys are let go so that pressing them again reaches the field;
 * saving, clearing, leaving the page or hiding the popover takes them again.
 */
export class ShortcutComponent extends LitElement {
  static override properties = {
    capture: { state: true },
  };

  static override styles = [
    buttonStyles,
    footerStyles,
    css`
      :host {
        display: block;
        padding: 16px 16px 0;
      }
      h1 {
        margin: 0;
        font-size: 16px;
        font-weight: 600;
        line-height: 24px;
      }
      p {
        margin: 0;
        font-size: 14px;
        line-height: 20px;
      }
      .intro {
        margin-top: 4px;
        color: var(--muted-foreground);
      }
      .keys {
        display: block;
        box-sizing: border-box;
        width: 100%;
        height: 40px;
        margin: 16px 0 0;
        padding: 4px 12px;
        border: 1px solid var(--input);
        border-radius: calc(var(--radius) - 2px);
        background: transparent;
        color: inherit;
        font: inherit;
        font-size: 16px;
        font-weight: 500;
        text-align: center;
        caret-color: transparent;
        outline: none;
      }
      .keys::placeholder {
        color: var(--muted-foreground);
        font-weight: 400;
      }
      .keys:focus-visible {
        outline: 2px solid var(--ring);
        outline-offset: 1px;
      }
      .message {
        min-height: 40px;
        margin: 8px 0 16px;
        color: var(--muted-foreground);
      }
      .message.problem {
        color: var(--destructive);
      }
      .actions {
        display: flex;
        flex-direction: column;
        gap: 8px;
      }
      .secondary {
        display: flex;
        gap: 8px;
      }
      .secondary button {
        flex: 1 1 0;
        min-width: 0;
      }
    `,
  ];

  /** Set by the router before the element is connected. */
  services!: PageServices;
  /** What the keys last pressed make; null until a key is pressed. */
  capture: Capture | null = null;

  constructor() {
    super();
    renderOnChange(this, () => {
      void this.services.shortcut.status.value;
    });
    // Each showing starts from the saved keys, and takes keys until left.
    new ConnectedEffect(this, () => {
      void this.services.navigations.value;
      this.capture = null;
      this.services.shortcut.capture(true);
    });
  }

  override disconnectedCallback(): void {
    super.disconnectedCallback();
    this.services.shortcut.capture(false);
  }

  override firstUpdated(): void {
    this.renderRoot.querySelector<HTMLInputElement>('.keys')?.focus();
  }

  /** Keeps the combination pressed; nothing when none is ready. */
  async save(): Promise<void> {
    const capture = this.capture;
    if (capture?.kind !== 'chord') return;
    this.capture = null;
    await this.services.shortcut.save(capture.sequence);
  }

  async clear(): Promise<void> {
    this.capture = null;
    await this.services.shortcut.save('');
  }

  /** Leaves the page as it was. */
  async cancel(): Promise<void> {
    this.capture = null;
    await popoverWindow.hide();
  }

  override render() {
    const { translator } = this.services.locale;
    const t = (key: string) => translator.translate(key);
    const status = this.services.shortcut.status.value;
    const capture = this.capture;
    const shown =
      capture === null ? status.sequence : capture.kind === 'notAKey' ? '' : capture.sequence;
    const message = this.message(status, capture);
    const canSave =
      capture?.kind === 'chord' &&
      (capture.sequence !== status.sequence || status.state === 'unavailable');
    return html`
      <h1 id="heading">${translate(translator, 'shortcut.heading')}</h1>
      <p class="intro" id="intro">${translate(translator, 'shortcut.intro')}</p>
      <input
        class="keys"
        readonly
        aria-label=${t('shortcut.field')}
        aria-describedby="intro message"
        aria-invalid=${message.problem ? 'true' : 'false'}
        placeholder=${t(capture === null && status.sequence === '' ? 'shortcut.none' : 'shortcut.placeholder')}
        .value=${live(shown === '' ? '' : keysText(t, shown))}
        @keydown=${this.onKeyDown}
        @keyup=${this.onKeyUp}
      />
      <p id="message" class="message ${message.problem ? 'problem' : ''}" role="status">
        ${message.text}
      </p>
      <div class="footer actions">
        <button class="primary" type="button" ?disabled=${!canSave} @click=${this.onSaveClick}>
          ${translate(translator, 'shortcut.save')}
        </button>
        <div class="secondary">
          <button
            class="ghost"
            type="button"
            ?disabled=${status.sequence === '' && capture === null}
            @click=${this.onClearClick}
          >
            ${translate(translator, 'shortcut.clear')}
          </button>
          <button class="ghost" type="button" @click=${this.onCancelClick}>
            ${translate(translator, 'shortcut.cancel')}
          </button>
        </div>
      </div>
    `;
  }

  /** Why the keys pressed cannot be used, else the saved shortcut's state. */
  private message(
    status: ShortcutStatus,
    capture: Capture | null,
  ): { text: string | typeof nothing; problem: boolean } {
    const { translator } = this.services.locale;
    if (capture?.kind === 'needsModifier')
      return { text: translator.translate('shortcut.needsModifier'), problem: true };
    if (capture?.kind === 'notAKey')
      return { text: translator.translate('shortcut.notAKey'), problem: true };
    const keys = boundKeysText((key) => translator.translate(key), status);
    switch (status.state) {
      case 'none':
        return { text: translator.translate('shortcut.status.none'), problem: false };
      case 'pending':
        return { text: translator.translate('shortcut.status.pending', { keys }), problem: false };
      case 'registered':
        return {
          text: translator.translate('shortcut.status.registered', { keys }),
          problem: false,
        };
      case 'unavailable':
        return {
          text: translator.translate(`shortcut.problem.${status.reason || 'refused'}`, { keys }),
          problem: true,
        };
    }
  }

  private readonly onKeyDown = (event: KeyboardEvent): void => {
    if (event.isComposing) return;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    // Tab and Shift+Tab still move between the field and the buttons.
    if (event.key === 'Tab' && plain) return;
    event.preventDefault();
    if (event.key === 'Escape' && plain && !event.shiftKey) {
      this.cancel().catch((error: unknown) => console.error('Failed to hide the popover:', error));
      return;
    }
    // Enter saves what was pressed before it.
    if (event.key === 'Enter' && plain && !event.shiftKey && this.capture?.kind === 'chord') {
      this.onSaveClick();
      return;
    }
    this.capture = captureKeys(event);
  };

  // Modifiers let go before any key leave nothing behind.
  private readonly onKeyUp = (): void => {
    if (this.capture?.kind === 'modifiers') this.capture = null;
  };

  private readonly onSaveClick = (): void => {
    this.save().catch((error: unknown) => console.error('Failed to save the shortcut:', error));
  };

  private readonly onClearClick = (): void => {
    this.clear().catch((error: unknown) => console.error('Failed to clear the shortcut:', error));
  };

  private readonly onCancelClick = (): void => {
    this.cancel().catch((error: unknown) => console.error('Failed to hide the popover:', error));
  };
}

customElements.define('app-shortcut', ShortcutComponent);

declare global {
  interface HTMLElementTagNameMap {
    'app-shortcut': ShortcutComponent;
  }
}
