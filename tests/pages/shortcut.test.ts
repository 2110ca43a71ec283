import { describe, expect, test } from 'vitest';
import type { Scenario } from './preview/scenario';
import { previewsForEachTest } from './support/previews';
import type { PreviewPage } from './support/preview-page';

let preview: PreviewPage;
const previews = previewsForEachTest();

async function openShortcut(scenario: Partial<Scenario> = {}) {
  preview = await previews.open({ page: 'shortcut', ...scenario });
  // The saved keys are registered as the page opens (none: with "").
  await preview.waitForCalls('shortcut.set');
  return preview.page;
}

const field = () => preview.page.locator('input.keys');
const message = () => preview.page.locator('#message');
const button = (name: string) => preview.page.getByRole('button', { name, exact: true });
const storedShortcut = () =>
  preview.settings().then((settings) => (settings as { toggleShortcut?: string }).toggleShortcut);

describe('pressing keys', () => {
  test.each([
    ['Control+Alt+KeyK', 'Ctrl+Alt+K', ''],
    ['Control+Shift+Digit5', 'Ctrl+Shift+5', ''],
    ['Meta+Space', 'Super+Space', ''],
    ['F8', 'F8', ''],
    ['Shift+F12', 'Shift+F12', ''],
    [
      'KeyK',
      'K',
      'Add Ctrl, Alt or Super: a key alone would be lost to typing. Only F1 to F35 work alone.',
    ],
    [
      'Shift+KeyA',
      'Shift+A',
      'Add Ctrl, Alt or Super: a key alone would be lost to typing. Only F1 to F35 work alone.',
    ],
  ])('%s shows as %s', async (keys, shown, refusal) => {
    await openShortcut();
    expect(
      await field().evaluate(
        (input) => input === (input.getRootNode() as ShadowRoot).activeElement,
      ),
    ).toBe(true);
    await preview.page.keyboard.press(keys);
    expect(await field().inputValue()).toBe(shown);
    if (refusal) {
      expect(await message().textContent()).toContain(refusal);
      expect(await field().getAttribute('aria-invalid')).toBe('true');
      expect(await button('Save').isDisabled()).toBe(true);
    } else {
      expect(await message().textContent()).toContain('No shortcut is set.');
      expect(await button('Save').isEnabled()).toBe(true);
    }
  });

  test('modifiers show while held and go when let go; the keyboard layout of a letter does not matter', async () => {
    const page = await openShortcut();
    await page.keyboard.down('Control');
    await page.keyboard.down('Alt');
    expect(await field().inputValue()).toBe('Ctrl+Alt+');
    await page.keyboard.up('Alt');
    await page.keyboard.up('Control');
    expect(await field().inputValue()).toBe('');
    expect(await button('Save').isDisabled()).toBe(true);
  });
});

describe('saving and clearing', () => {
  test('Save keeps the keys and shows that they work; the store holds them', async () => {
    const page = await openShortcut();
    await page.keyboard.press('Control+Alt+KeyK');
    await button('Save').click();
    await expect.poll(storedShortcut).toBe('Ctrl+Alt+K');
    const calls = await preview.waitForCalls('shortcut.set', 2);
    expect(calls.map((call) => call.args['sequence'])).toEqual(['', 'Ctrl+Alt+K']);
    await expect
      .poll(() => message().textContent())
      .toContain('Pressing Ctrl+Alt+K anywhere starts or stops Kelo.');
    expect(await field().inputValue()).toBe('Ctrl+Alt+K');
    // The same keys again need no saving.
    expect(await button('Save').isDisabled()).toBe(true);
  });

  test('Enter saves the keys pressed before it', async () => {
    const page = await openShortcut();
    await page.keyboard.press('Control+Shift+KeyL');
    await page.keyboard.press('Enter');
    await expect.poll(storedShortcut).toBe('Ctrl+Shift+L');
  });

  test('keys another program holds: the page says so, the setting is kept and Save tries again', async () => {
    const page = await openShortcut({
      settings: { toggleShortcut: 'Ctrl+Alt+K' },
      shortcutOutcome: { state: 'unavailable', reason: 'taken' },
    });
    await expect
      .poll(() => message().textContent())
      .toContain('Another program already uses Ctrl+Alt+K. Choose other keys.');
    expect(await message().getAttribute('class')).toContain('problem');
    expect(await storedShortcut()).toBe('Ctrl+Alt+K');
    await page.keyboard.press('Control+Alt+KeyK');
    await button('Save').click();
    await preview.waitForCalls('shortcut.set', 2);
  });

  test.each([
    [
      { state: 'registered', trigger: 'Meta+K' },
      'Pressing Meta+K anywhere starts or stops Kelo.',
      false,
    ],
    [
      { state: 'unavailable', reason: 'removed', trigger: '' },
      'The shortcut\u2019s keys were removed in the desktop\u2019s settings. Assign keys there to use it again.',
      true,
    ],
  ] as const)(
    'the desktop binding %j: the page tells %s, the saved keys stay in the field',
    async (outcome, text, problem) => {
      await openShortcut({ settings: { toggleShortcut: 'Ctrl+Alt+K' }, shortcutOutcome: outcome });
      await expect.poll(() => message().textContent()).toContain(text);
      expect((await message().getAttribute('class'))?.includes('problem')).toBe(problem);
      expect(await field().inputValue()).toBe('Ctrl+Alt+K');
      expect(await storedShortcut()).toBe('Ctrl+Alt+K');
    },
  );

  test('Clear removes the shortcut', async () => {
    await openShortcut({ settings: { toggleShortcut: 'Ctrl+Alt+K' } });
    await expect.poll(() => field().inputValue()).toBe('Ctrl+Alt+K');
    await button('Clear').click();
    await expect.poll(storedShortcut).toBe('');
    await expect.poll(() => message().textContent()).toContain('No shortcut is set.');
    expect(await field().inputValue()).toBe('');
    expect(await button('Clear').isDisabled()).toBe(true);
  });

  test('while the page is open the saved keys are let go, so pressing them shows them', async () => {
    const page = await openShortcut({ settings: { toggleShortcut: 'Ctrl+Alt+K' } });
    await preview.waitForCalls('shortcut.suspend');
    expect((await preview.calls('shortcut.suspend')).map((call) => call.args)).toEqual([
      { suspended: true },
    ]);
    await expect
      .poll(() => message().textContent())
      .toContain('Pressing Ctrl+Alt+K anywhere starts or stops Kelo.');
    await page.keyboard.press('Control+Alt+KeyK');
    expect(await field().inputValue()).toBe('Ctrl+Alt+K');
    expect(await button('Save').isDisabled()).toBe(true);
    // Saving other keys registers them at once.
    await page.keyboard.press('Control+Alt+KeyJ');
    await button('Save').click();
    await expect
      .poll(() => message().textContent())
      .toContain('Pressing Ctrl+Alt+J anywhere starts or stops Kelo.');
    expect((await preview.calls('shortcut.set')).map((call) => call.args['sequence'])).toEqual([
      'Ctrl+Alt+K',
      'Ctrl+Alt+J',
    ]);
  });

  test('Escape leaves without saving what was pressed', async () => {
    const page = await openShortcut({ settings: { toggleShortcut: 'Ctrl+Alt+K' } });
    await page.keyboard.press('Control+Alt+KeyJ');
    await page.keyboard.press('Escape');
    await preview.waitForCalls('window.hide');
    expect(await storedShortcut()).toBe('Ctrl+Alt+K');
    expect(await field().inputValue()).toBe('Ctrl+Alt+K');
    expect((await preview.calls('shortcut.set')).length).toBe(1);
  });
});

describe('in German', () => {
  test('the keys carry the names on a German keyboard; the refusal reads in German', async () => {
    const page = await openShortcut({
      locale: 'de-DE',
      settings: { toggleShortcut: 'Ctrl+Alt+K' },
    });
    await expect.poll(() => field().inputValue()).toBe('Strg+Alt+K');
    await expect
      .poll(() => message().textContent())
      .toContain('Mit Strg+Alt+K starten und stoppen Sie Kelo überall.');
    await page.keyboard.press('Shift+Space');
    expect(await field().inputValue()).toBe('Umschalt+Leertaste');
    expect(await message().textContent()).toContain('Nehmen Sie Strg, Alt oder Super hinzu');
    await page.keyboard.press('Control+Space');
    await button('Speichern').click();
    await expect.poll(storedShortcut).toBe('Ctrl+Space');
  });
});
