import { signal, type ReadonlySignal } from '@preact/signals-core';
import { interpolate, type Params } from './placeholders';
import { isPluralTexts, pluralForm } from './plural-texts';
import { nodeAt, type TranslationTable } from './translation-table';

/**
 * The translation facility shared by the controller and the pages: tables per language, a current
 * language that readers can follow, and lookup with fallback to English, then to the key itself.
 */
export class Translator {
  private readonly tables = new Map<string, TranslationTable>();
  private readonly language = signal('en');
  readonly fallback = 'en';

  /** The current language; reading it in a reaction follows language switches. */
  get current(): ReadonlySignal<string> {
    return this.language;
  }

  register(language: string, table: TranslationTable): void {
    this.tables.set(language, table);
  }

  /** Languages with a registered table, in registration order. */
  languages(): string[] {
    return [...this.tables.keys()];
  }

  has(language: string): boolean {
    return this.tables.has(language);
  }

  /** Switches the current language; subscribers hear of it only when it is another one. */
  use(language: string): void {
    this.language.value = language;
  }

  /** Runs `listener` after every language switch; returns the function that stops it. */
  onChange(listener: (language: string) => void): () => void {
    // subscribe() calls at once with the current language; that is no switch.
    let first = true;
    return this.language.subscribe((language) => {
      if (first) first = false;
      else listener(language);
    });
  }

  /**
   * The text for `key` in the current language, with its placeholders filled. A key with plural
   * forms gives the form for the number in `params.value`, by that language's plural rules.
   */
  translate(key: string, params?: Params): string {
    const language = this.language.value;
    const text =
      this.textIn(language, key, params) ?? this.textIn(this.fallback, key, params) ?? key;
    return interpolate(text, params);
  }

  private textIn(language: string, key: string, params?: Params): string | undefined {
    const node = nodeAt(this.tables.get(language), key);
    if (typeof node === 'string') return node;
    return isPluralTexts(node) ? pluralForm(node, language, params) : undefined;
  }
}
