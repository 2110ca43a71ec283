import type { Language } from './tables';

/** Labels of the month calendar in one language. */
export interface CalendarTexts {
  /** Column headings, Sunday first. */
  readonly weekdaysShort: readonly string[];
  /** Weekday names for assistive technology, Sunday first. */
  readonly weekdayNames: readonly string[];
  /** 0 when the week starts on Sunday, 1 on Monday. */
  readonly firstDayOfWeek: 0 | 1;
  /** Month names, January first, as they stand in the month heading. */
  readonly monthNames: readonly string[];
  readonly previousMonth: string;
  readonly nextMonth: string;
}

export const CALENDAR_TEXTS: Readonly<Record<Language, CalendarTexts>> = {
  en: {
    weekdaysShort: ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'],
    weekdayNames: ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'],
    firstDayOfWeek: 0,
    monthNames: [
      'January',
      'February',
      'March',
      'April',
      'May',
      'June',
      'July',
      'August',
      'September',
      'October',
      'November',
      'December',
    ],
    previousMonth: 'Previous Month',
    nextMonth: 'Next Month',
  },
  de: {
    weekdaysShort: ['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa'],
    weekdayNames: ['Sonntag', 'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag', 'Freitag', 'Samstag'],
    firstDayOfWeek: 1,
    monthNames: [
      'Januar',
      'Februar',
      'März',
      'April',
      'Mai',
      'Juni',
      'Juli',
      'August',
      'September',
      'Oktober',
      'November',
      'Dezember',
    ],
    previousMonth: 'Vorheriger Monat',
    nextMonth: 'Nächster Monat',
  },
  fr: {
    weekdaysShort: ['Di', 'Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa'],
    weekdayNames: ['Dimanche', 'Lundi', 'Mardi', 'Mercredi', 'Jeudi', 'Vendredi', 'Samedi'],
    firstDayOfWeek: 1,
    monthNames: [
      'janvier',
      'février',
      'mars',
      'avril',
      'mai',
      'juin',
      'juillet',
      'août',
      'septembre',
      'octobre',
      'novembre',
      'décembre',
    ],
    previousMonth: 'Mois précédent',
    nextMonth: 'Mois suivant',
  },
};

/**
 * The month heading: the full month name and the year, as en-US, de-DE and fr-FR write it
 * ("March 2025", "März 2025", "mars 2025"). From our own data, so every engine agrees.
 */
export function monthHeading(texts: CalendarTexts, year: number, monthIndex: number): string {
  return `${texts.monthNames[monthIndex] ?? ''} ${year}`;
}
