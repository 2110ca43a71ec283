export { CALENDAR_TEXTS, monthHeading, type CalendarTexts } from './calendar-texts';
export { formatShortDateTime } from './date-format';
export { LocaleService, type DocumentLanguage } from './locale-service';
export type { Params, ParamValue } from './placeholders';
export { Translator } from './translator';
