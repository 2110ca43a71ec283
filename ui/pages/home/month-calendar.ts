import { LitElement, css, html, nothing, type PropertyValues } from 'lit';
import { ChevronLeft, ChevronRight } from 'lucide';
import { CALENDAR_TEXTS, monthHeading, type CalendarTexts } from '../../i18n/calendar-texts';
import { glyph } from '../shared/glyph';
import {
  addDays,
  addMonths,
  dayKey,
  isBeforeDay,
  isSameDay,
  monthWeeks,
  weekColumn,
  weekdayOrder,
} from './month-grid';

/** Sent when the user picks a day (its local midnight) or clears the choice (null). */
export type DaySelectEvent = CustomEvent<{ value: Date | null }>;

/**
 * A month calendar for choosing one day, no earlier than `min`. Clicking the chosen day again
 * clears the choice. The grid follows the keyboard: arrows move by a day or a week, Home and End
 * to the week's ends, Page Up and Page Down by a month (with Shift, a year).
 */
export class MonthCalendar extends LitElement {
  static override properties = {
    value: { attribute: false },
    min: { attribute: false },
    texts: { attribute: false },
    view: { state: true },
    focusDay: { state: true },
  };

  static override styles = css`
    :host {
      display: block;
      width: max-content;
      margin: 0 auto;
      padding: 12px;
      border-radius: var(--radius);
    }
    :host-context(.dark) {
      background: var(--card);
    }
    .caption {
      display: flex;
      align-items: center;
      justify-content: space-between;
      height: 32px;
      margin-bottom: 8px;
    }
    .heading {
      font-size: 14px;
      font-weight: 500;
    }
    button {
      font: inherit;
      color: inherit;
      cursor: default;
      outline: none;
    }
    .nav {
      display: inline-flex;
      align-items: center;
      justify-content: center;
      width: 28px;
      height: 28px;
      padding: 0;
      border: none;
      border-radius: calc(var(--radius) - 2px);
      background: transparent;
    }
    .nav:hover {
      background: var(--accent);
      color: var(--accent-foreground);
    }
    table {
      border-collapse: collapse;
      border-spacing: 0;
    }
    th {
      width: 32px;
      height: 24px;
      padding: 0 0 4px;
      font-size: 12.8px;
      font-weight: 400;
      color: var(--muted-foreground);
    }
    td {
      padding: 0;
      text-align: center;
    }
    .day {
      display: block;
      width: 32px;
      height: 32px;
      padding: 0;
      border: none;
      border-radius: calc(var(--radius) - 2px);
      background: transparent;
      font-size: 14px;
      font-variant-numeric: tabular-nums;
    }
    .day:hover {
      background: var(--accent);
      color: var(--accent-foreground);
    }
    .day.outside {
      color: var(--muted-foreground);
    }
    /* Today has a ring, the chosen day the fill, so the two never look alike. */
    .day.today {
      box-shadow: inset 0 0 0 1.5px var(--ring);
      font-weight: 600;
    }
    .day.selected,
    .day.selected:hover {
      background: var(--primary);
      color: var(--primary-foreground);
      box-shadow: none;
    }
    .day[aria-disabled='true'] {
      opacity: 0.5;
      background: transparent;
      color: var(--muted-foreground);
    }
    /* An outline beside the control, so a focused day keeps its own look. */
    .nav:focus-visible,
    .day:focus-visible {
      outline: 2px solid var(--ring);
      outline-offset: 1px;
    }
  `;

  /** The chosen day, or null. */
  value: Date | null = null;
  /** Days before this one cannot be chosen. */
  min: Date | null = null;
  texts: CalendarTexts = CALENDAR_TEXTS.en;
  /** First day of the month shown. */
  private view: Date = firstOfMonth(new Date());
  /** The day that takes the keyboard focus in the grid. */
  private focusDay: Date = new Date();
  private moveFocus = false;

  /** Shows the month of `date` and makes that day the grid's focus target. */
  showMonthOf(date: Date): void {
    this.view = firstOfMonth(date);
    this.focusDay = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  }

  protected override willUpdate(changed: PropertyValues<this>): void {
    // A day chosen outside the month shown (one of the neighbouring days, or set from outside)
    // brings its month into view.
    if (changed.has('value') && this.value !== null && !inMonth(this.value, this.view)) {
      this.showMonthOf(this.value);
    }
    if (!inMonth(this.focusDay, this.view)) this.focusDay = this.defaultFocus();
  }

  protected override updated(): void {
    if (!this.moveFocus) return;
    this.moveFocus = false;
    this.renderRoot
      .querySelector<HTMLButtonElement>(`[data-day="${dayKey(this.focusDay)}"]`)
      ?.focus();
  }

  override render() {
    const { texts } = this;
    const year = this.view.getFullYear();
    const month = this.view.getMonth();
    const columns = weekdayOrder(texts.firstDayOfWeek);
    return html`
      <div class="caption">
        <button class="nav" type="button" aria-label=${texts.previousMonth} @click=${() => this.page(-1)}>
          ${glyph(ChevronLeft, 16)}
        </button>
        <div class="heading" id="heading" aria-live="polite">${monthHeading(texts, year, month)}</div>
        <button class="nav" type="button" aria-label=${texts.nextMonth} @click=${() => this.page(1)}>
          ${glyph(ChevronRight, 16)}
        </button>
      </div>
      <table role="grid" aria-labelledby="heading" @keydown=${this.onKeyDown}>
        <thead>
          <tr>
            ${columns.map(
              (weekday) =>
                html`<th scope="col" abbr=${texts.weekdayNames[weekday] ?? ''} aria-label=${texts.weekdayNames[weekday] ?? ''}>
                  <span aria-hidden="true">${texts.weekdaysShort[weekday]}</span>
                </th>`,
            )}
          </tr>
        </thead>
        <tbody>
          ${monthWeeks(year, month, texts.firstDayOfWeek).map(
            (week) => html`<tr>${week.map((day) => this.renderDay(day.date, day.inMonth))}</tr>`,
          )}
        </tbody>
      </table>
    `;
  }

  private renderDay(date: Date, inMonth: boolean) {
    const { texts } = this;
    const selected = isSameDay(date, this.value);
    const disabled = isBeforeDay(date, this.min);
    const today = isSameDay(date, new Date());
    const classes = [
      'day',
      inMonth ? '' : 'outside',
      today ? 'today' : '',
      selected ? 'selected' : '',
    ]
      .filter(Boolean)
      .join(' ');
    const label = `${texts.weekdayNames[date.getDay()] ?? ''} ${date.getDate()} ${
      texts.monthNames[date.getMonth()] ?? ''
    } ${date.getFullYear()}`;
    return html`<td role="gridcell" aria-selected=${selected ? 'true' : 'false'}>
      <button
        class=${classes}
        type="button"
        data-day=${dayKey(date)}
        tabindex=${isSameDay(date, this.focusDay) ? 0 : -1}
        aria-label=${label}
        aria-disabled=${disabled ? 'true' : nothing}
        aria-current=${today ? 'date' : nothing}
        @click=${() => this.pick(date, disabled)}
      >
        ${date.getDate()}
      </button>
    </td>`;
  }

  private pick(date: Date, disabled: boolean): void {
    if (disabled) return;
    this.focusDay = date;
    const value = isSameDay(date, this.value) ? null : date;
    this.dispatchEvent(
      new CustomEvent('day-select', { detail: { value }, bubbles: true, composed: true }),
    );
  }

  private page(offset: number): void {
    this.view = addMonths(this.view, offset);
  }

  private readonly onKeyDown = (event: KeyboardEvent): void => {
    const target = this.keyTarget(event);
    if (target === null) return;
    event.preventDefault();
    this.focusDay = target;
    if (!inMonth(target, this.view)) this.view = firstOfMonth(target);
    this.moveFocus = true;
  };

  private keyTarget(event: KeyboardEvent): Date | null {
    const day = this.focusDay;
    const column = weekColumn(day, this.texts.firstDayOfWeek);
    switch (event.key) {
      case 'ArrowLeft':
        return addDays(day, -1);
      case 'ArrowRight':
        return addDays(day, 1);
      case 'ArrowUp':
        return addDays(day, -7);
      case 'ArrowDown':
        return addDays(day, 7);
      case 'Home':
        return addDays(day, -column);
      case 'End':
        return addDays(day, 6 - column);
      case 'PageUp':
        return addMonths(day, event.shiftKey ? -12 : -1);
      case 'PageDown':
        return addMonths(day, event.shiftKey ? 12 : 1);
      default:
        return null;
    }
  }

  // The chosen day when it is shown, else today, else the first day that can be chosen.
  private defaultFocus(): Date {
    const candidates = [this.value, new Date()];
    for (const candidate of candidates) {
      if (candidate !== null && inMonth(candidate, this.view)) return startOfDay(candidate);
    }
    const last = new Date(this.view.getFullYear(), this.view.getMonth() + 1, 0);
    for (let date = this.view; dayKey(date) <= dayKey(last); date = addDays(date, 1)) {
      if (!isBeforeDay(date, this.min)) return date;
    }
    return this.view;
  }
}

function firstOfMonth(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), 1);
}

function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

function inMonth(date: Date, monthStart: Date): boolean {
  return (
    date.getFullYear() === monthStart.getFullYear() && date.getMonth() === monthStart.getMonth()
  );
}

customElements.define('app-month-calendar', MonthCalendar);

declare global {
  interface HTMLElementTagNameMap {
    'app-month-calendar': MonthCalendar;
  }
}
