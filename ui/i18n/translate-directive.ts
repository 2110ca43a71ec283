import { effect } from '@preact/signals-core';
import { AsyncDirective, directive } from 'lit/async-directive.js';
import type { Params } from './placeholders';
import type { Translator } from './translator';

/**
 * A page text that follows the language: `${translate(translator, 'about.close')}`. It replaces
 * its own text when the language switches, without the page rendering again.
 */
class TranslateDirective extends AsyncDirective {
  private stop: (() => void) | undefined;
  private args: [Translator, string, Params | undefined] | undefined;

  render(translator: Translator, key: string, params?: Params): string {
    this.args = [translator, key, params];
    return this.follow();
  }

  protected override disconnected(): void {
    this.stop?.();
    this.stop = undefined;
  }

  protected override reconnected(): void {
    this.setValue(this.follow());
  }

  private follow(): string {
    this.stop?.();
    const [translator, key, params] = this.args as [Translator, string, Params | undefined];
    let text = '';
    let first = true;
    this.stop = effect(() => {
      text = translator.translate(key, params);
      if (!first) this.setValue(text);
      first = false;
    });
    return text;
  }
}

export const translate = directive(TranslateDirective);
