import type { Browser, BrowserContext, ConsoleMessage, Page } from 'playwright-core';
import { inject } from 'vitest';
import type { Answer, RecordedCall, Scenario } from '../preview/scenario';

export interface OpenOptions {
  /** The moment the page opens at; the clock then stands still unless a test moves it. */
  readonly at?: Date;
  /** Fake timers from `at` (or now) on, for tests that move time themselves (`page.clock`). */
  readonly controlTime?: boolean;
  readonly colorScheme?: 'light' | 'dark';
  readonly timezoneId?: string;
}

/** One preview page in its own browser context, with its console and the host's calls. */
export class PreviewPage {
  readonly console: string[] = [];

  private constructor(
    readonly context: BrowserContext,
    readonly page: Page,
  ) {
    page.on('console', (message: ConsoleMessage) => this.console.push(message.text()));
    page.on('pageerror', (error) => this.console.push(`pageerror: ${error.message}`));
  }

  /** Opens the preview with `scenario` and waits until the page element has rendered. */
  static async open(
    browser: Browser,
    scenario: Scenario,
    options: OpenOptions = {},
  ): Promise<PreviewPage> {
    const context = await browser.newContext({
      viewport: { width: 282, height: 700 },
      deviceScaleFactor: 2,
      colorScheme: options.colorScheme ?? 'light',
      timezoneId: options.timezoneId ?? 'Europe/Berlin',
      // The engine's own formats (the time field) follow the browser's locale, as in the program.
      locale: scenario.locale ?? 'en-US',
    });
    const page = await context.newPage();
    const preview = new PreviewPage(context, page);
    if (options.controlTime) await page.clock.install(options.at ? { time: options.at } : {});
    else if (options.at) await page.clock.setFixedTime(options.at);
    await page.addInitScript((value) => {
      window.keloScenario = value;
    }, scenario);
    await page.goto(`${inject('previewUrl')}/`);
    await page.evaluate(() => window.keloPreview.ready);
    return preview;
  }

  calls(name?: string): Promise<RecordedCall[]> {
    return this.page.evaluate((only) => {
      const calls = window.keloPreview.calls();
      return only === undefined ? calls : calls.filter((call) => call.name === only);
    }, name);
  }

  setAnswer(name: string, answer: Answer): Promise<void> {
    return this.page.evaluate(([command, value]) => window.keloPreview.setAnswer(command, value), [
      name,
      answer,
    ] as const);
  }

  release(name: string, answer?: Answer): Promise<number> {
    return this.page.evaluate(([command, value]) => window.keloPreview.release(command, value), [
      name,
      answer,
    ] as const);
  }

  /** Shows the popover from hidden: a new `windowOpenedAt`. */
  reopen(): Promise<void> {
    return this.page.evaluate(() => window.keloPreview.open());
  }

  /** A completed navigation to the page already shown. */
  navigate(): Promise<void> {
    return this.page.evaluate(() => window.keloPreview.navigate());
  }

  /** Stops the page's clock; from here on only `page.clock.runFor` moves it. */
  async pauseClock(): Promise<void> {
    const now = await this.page.evaluate(() => Date.now());
    await this.page.clock.pauseAt(now + 1000);
  }

  settings(): Promise<{ appsToWatch: string[]; keepDisplayOn: boolean }> {
    return this.page.evaluate(
      () => window.keloPreview.settings() as { appsToWatch: string[]; keepDisplayOn: boolean },
    );
  }

  /** Waits until the host has received `count` calls of `name`. */
  async waitForCalls(name: string, count = 1): Promise<RecordedCall[]> {
    await this.page.waitForFunction(
      ([command, n]) =>
        window.keloPreview.calls().filter((call) => call.name === command).length >= n,
      [name, count] as const,
    );
    return this.calls(name);
  }

  /** Waits until a console line containing `text` has been written. */
  async waitForConsole(text: string): Promise<string> {
    for (let attempt = 0; attempt < 100; attempt++) {
      const line = this.console.find((entry) => entry.includes(text));
      if (line !== undefined) return line;
      await this.page.waitForTimeout(20);
    }
    throw new Error(`No console line with "${text}"; saw:\n${this.console.join('\n')}`);
  }

  close(): Promise<void> {
    return this.context.close();
  }
}
