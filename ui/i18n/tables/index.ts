import type { TranslationTable } from '../translation-table';
import { de } from './de';
import { en } from './en';
import { fr } from './fr';

export type Language = 'en' | 'de' | 'fr';

/** The three compiled-in tables, registered at start-up. */
export const TABLES: Readonly<Record<Language, TranslationTable>> = { en, de, fr };
