import { describe, expect, test } from 'vitest';
import type { Answer, Scenario } from './preview/scenario';
import { previewsForEachTest } from './support/previews';
import type { OpenOptions, PreviewPage } from './support/preview-page';

let preview: PreviewPage;
const previews = previewsForEachTest();

async function openAbout(
  answers: Record<string, Answer> = {},
  scenario: Partial<Scenario> = {},
  options: OpenOptions = {},
) {
  preview = await previews.open({ page: 'about', ...scenario, answers }, options);
  await expect.poll(() => preview.calls('app.version').then((calls) => calls.length)).toBe(1);
  return preview.page;
}

const text = (selector: string) => preview.page.locator(selector).textContent();

describe('name and version', () => {
  test.each<[string, Answer, string]>([
    ['a build number', { value: '57' }, 'Version 1.4.0 (57)'],
    ['no build number', { value: null }, 'Version 1.4.0'],
    ['an empty build number', { value: '' }, 'Version 1.4.0'],
    ['a failed build number query', { reject: 'no bundle' }, 'Version 1.4.0'],
  ])('%s', async (_, buildNumber, line) => {
    await openAbout({
      'app.version': { value: '1.4.0' },
      'app.name': { value: 'Kelo' },
      get_build_number: buildNumber,
    });
    await expect.poll(() => text('p.version')).toBe(line);
    expect(await text('h1')).toBe('Kelo');
  });

  test('a failed name or version query keeps "kelo" and an empty version, and asks for no build number', async () => {
    await openAbout({ 'app.version': { reject: 'no version' } });
    expect(await preview.waitForConsole('Failed to load app info:')).toContain('no version');
    expect(await text('h1')).toBe('kelo');
    expect(await text('p.version')).toBe('Version ');
    expect(await preview.calls('get_build_number')).toEqual([]);
  });
});

describe('texts', () => {
  test('picture, hero and publisher line; the language switches without loading again', async () => {
    const page = await openAbout({}, {}, { at: new Date('2025-12-31T23:59:58+01:00') });
    const picture = page.locator('img');
    expect(await picture.getAttribute('src')).toBe('/icons/kelo.png');
    // The name is the heading just below; the picture adds nothing to hear.
    expect(await picture.getAttribute('alt')).toBe('');
    await expect
      .poll(() => picture.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth > 0))
      .toBe(true);
    expect(await text('p.hero')).toBe('Keep your computer awake while it works.');
    expect(await text('p.copyright')).toBe('© 2025 Kelo Software');

    // Past midnight, and in German: the year stays that of the page's creation.
    await page.clock.setFixedTime(new Date('2026-01-01T00:00:05+01:00'));
    await preview.page.evaluate(() => window.keloPreview.emit('locale-changed', 'de-DE'));
    await expect.poll(() => page.locator('button.ghost').textContent()).toBe('Schließen');
    expect(await text('p.copyright')).toBe('© 2025 Kelo Software');
    expect(await text('p.hero')).toBe('Halte deinen Computer wach, während er arbeitet.');
    expect(await text('p.version')).toBe('Version 1.0.0');
    expect(await page.locator('button.primary').textContent()).toContain('Website besuchen');
    expect(await preview.calls('app.name')).toHaveLength(1);
  });

  test('a page made on 1 January shows the new year', async () => {
    await openAbout({}, {}, { at: new Date('2026-01-01T00:00:01+01:00') });
    expect(await text('p.copyright')).toBe('© 2026 Kelo Software');
  });
});

describe('buttons', () => {
  test('"Visit Website" asks the host to open the website; "Close" only hides the popover', async () => {
    const page = await openAbout();
    const visit = page.getByRole('button', { name: 'Visit Website' });
    expect(await visit.locator('svg').count()).toBe(1);
    await visit.click();
    await preview.waitForCalls('open_website');
    expect(await preview.calls('window.hide')).toEqual([]);

    const before = (await preview.calls()).length;
    await page.getByRole('button', { name: 'Close' }).click();
    await preview.waitForCalls('window.hide');
    expect((await preview.calls()).slice(before).map((call) => call.name)).toEqual(['window.hide']);
  });

  test('a failing website request reaches the console and changes nothing', async () => {
    const page = await openAbout({ open_website: { reject: 'no browser' } });
    await page.getByRole('button', { name: 'Visit Website' }).click();
    expect(await preview.waitForConsole('Failed to open website:')).toContain('no browser');
    expect(await preview.calls('window.hide')).toEqual([]);
  });
});
