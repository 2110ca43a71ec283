import { LitElement, css, html, type PropertyValues } from 'lit';
import { live } from 'lit/directives/live.js';
import { untracked } from '@preact/signals-core';
import { popoverWindow } from '../host/window';
import { formatShortDateTime } from '../i18n/date-format';
import { translate } from '../i18n/translate-directive';
import { defaultTimeText, isInFuture, planStartUntil, selectedMoment } from './home/end-time';
import './home/month-calendar';
import type { DaySelectEvent } from './home/month-calendar';
import type { PageServices } from './page-services';
import { buttonStyles } from './shared/button-styles';
import { ConnectedEffect, renderOnChange } from './shared/connected-effect';
import { footerStyles } from './shared/footer-styles';
import { visuallyHiddenStyles } from './shared/visually-hidden-styles';

/**
 * The custom end-time page: keeps the computer awake until a chosen day and time. Its inputs
 * start again from "now" each time the popover opens.
 */
export class HomeComponent extends LitElement {
  static override properties = {
    selectedDate: { state: true },
    selectedTime: { state: true },
    minDate: { state: true },
  };

  static override styles = [
    buttonStyles,
    footerStyles,
    visuallyHiddenStyles,
    css`
      :host {
        display: block;
        padding: 16px 16px 0;
      }
      .time {
        display: block;
        box-sizing: border-box;
        width: 100%;
        height: 36px;
        margin: 16px 0 0;
        padding: 4px 12px;
        border: 1px solid var(--input);
        border-radius: calc(var(--radius) - 2px);
        background: transparent;
        box-shadow: none;
        color: inherit;
        font: inherit;
        font-size: 14px;
        font-variant-numeric: tabular-nums;
        outline: none;
      }
      .time:focus-visible {
        outline: 2px solid var(--ring);
        outline-offset: 1px;
      }
      :host-context(.dark) .time {
        background: var(--card);
      }
      .time::-webkit-calendar-picker-indicator {
        display: none;
      }
      .footer {
        margin-top: 16px;
      }
    `,
  ];

  /** Set by the router before the element is connected. */
  services!: PageServices;

  /** The chosen day (its time of day does not count), or null once the choice is cleared. */
  selectedDate: Date | null;
  /** The time field's text, HH:MM or HH:MM:SS. */
  selectedTime: string;
  /** Days before this one cannot be chosen. */
  minDate: Date;
  /** The chosen moment, or null when there is none; worked out when day or time change. */
  private selectedValue: Date | null = null;
  private selectedValueInFuture = false;
  private starting = false;

  constructor() {
    super();
    const now = new Date();
    this.selectedDate = now;
    this.selectedTime = defaultTimeText(now);
    this.minDate = now;

    let lastOpenedAt: Date | null = null;
    new ConnectedEffect(this, () => {
      const openedAt = this.services.windowOpenedAt.value;
      if (openedAt === null || openedAt === lastOpenedAt) return;
      lastOpenedAt = openedAt;
      untracked(() => this.reset());
    });
    this.addEventListener('keydown', this.onKeyDown);
    renderOnChange(this, () => {
      void this.services.locale.current.value;
      void this.services.locale.calendar.value;
    });
  }

  /** Back to the values of a freshly opened page: today, one hour from now. */
  reset(): void {
    const now = new Date();
    this.selectedTime = defaultTimeText(now);
    this.selectedDate = now;
    this.minDate = now;
  }

  /** Starts the awake state until the chosen moment and hides the popover. */
  async startUntil(): Promise<void> {
    const plan = planStartUntil(this.selectedDate, this.selectedTime, () => new Date());
    if (!plan.ok) {
      console.error(plan.message, ...plan.details);
      return;
    }
    await this.services.caffeinate.start({ timeout: plan.timeout });
    await popoverWindow.hide();
  }

  protected override willUpdate(changed: PropertyValues<this>): void {
    // Tested against the clock only when the inputs change, not as time passes.
    if (changed.has('selectedDate') || changed.has('selectedTime')) {
      this.selectedValue = selectedMoment(this.selectedDate, this.selectedTime);
      this.selectedValueInFuture = isInFuture(this.selectedValue, new Date());
    }
  }

  override render() {
    const { translator } = this.services.locale;
    const moment = this.selectedValueInFuture ? this.selectedValue : null;
    return html`
      <h2 class="visually-hidden">${translate(translator, 'calendar.heading')}</h2>
      <app-month-calendar
        .value=${this.selectedDate}
        .min=${this.minDate}
        .texts=${this.services.locale.calendar.value}
        @day-select=${this.onDaySelect}
      ></app-month-calendar>
      <input
        class="time"
        type="time"
        step="1"
        aria-label=${translator.translate('calendar.time')}
        .value=${live(this.selectedTime)}
        @input=${this.onTimeInput}
      />
      <div class="footer">
        <button class="primary" type="button" ?disabled=${moment === null} @click=${this.onStartClick}>
          ${
            moment === null
              ? translate(translator, 'calendar.selectFutureDate')
              : translate(translator, 'calendar.startUntil', {
                  value: formatShortDateTime(moment, this.services.locale.current.value),
                })
          }
        </button>
      </div>
    `;
  }

  // Enter runs the page's button from the time field or anywhere but another button.
  private readonly onKeyDown = (event: KeyboardEvent): void => {
    if (event.key !== 'Enter' || event.defaultPrevented || event.isComposing) return;
    if (event.composedPath().some((target) => target instanceof HTMLButtonElement)) return;
    if (!this.selectedValueInFuture) return;
    event.preventDefault();
    this.onStartClick();
  };

  private readonly onDaySelect = (event: DaySelectEvent): void => {
    this.selectedDate = event.detail.value;
  };

  private readonly onTimeInput = (event: Event): void => {
    this.selectedTime = (event.target as HTMLInputElement).value;
  };

  // One start at a time: a second click while the first is on its way would stop the new run.
  private readonly onStartClick = (): void => {
    if (this.starting) return;
    this.starting = true;
    this.startUntil()
      .catch((error: unknown) => console.error('Failed to start caffeinate:', error))
      .finally(() => {
        this.starting = false;
      });
  };
}

customElements.define('app-caffeinate-control', HomeComponent);

declare global {
  interface HTMLElementTagNameMap {
    'app-caffeinate-control': HomeComponent;
  }
}
