import type { Browser } from 'playwright-core';
import { afterAll, afterEach, beforeAll } from 'vitest';

import type { Scenario } from '../preview/scenario';
import { launchChromium } from './browser';
import { PreviewPage, type OpenOptions } from './preview-page';

/** Opens previews in the file's browser; each is closed after the test that opened it. */
export interface Previews {
  open(scenario: Scenario, options?: OpenOptions): Promise<PreviewPage>;
}

/**
 * The set-up every page test file shares: one Chromium for the whole file, and every preview a
 * test opens closed after that test, also when it fails. Call it once at the top of a file:
 *
 *   const previews = previewsForEachTest();
 *   test('...', async () => {
 *     const preview = await previews.open({ page: 'home' }, { at: new Date(...) });
 *   });
 */
export function previewsForEachTest(): Previews {
  let browser: Browser | undefined;
  let opened: PreviewPage[] = [];
  beforeAll(async () => {
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
  });
  afterEach(async () => {
    // A preview the test closed itself closes again without complaint.
    await Promise.all(opened.map((preview) => preview.close()));
    opened = [];
  });
  return {
    async open(scenario, options) {
      if (!browser) throw new Error('previews open only inside a test');
      const preview = await PreviewPage.open(browser, scenario, options);
      opened.push(preview);
      return preview;
    },
  };
}
