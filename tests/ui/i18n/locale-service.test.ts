import { effect } from '@preact/signals-core';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useHostTransport } from '../../../ui/host/transport/calls';
import { formatShortDateTime } from '../../../ui/i18n/date-format';
import { LocaleService } from '../../../ui/i18n/locale-service';
import { FakeHost, Rejection } from '../fakes/fake-host';
import { hostError } from '../support/host-error-matcher';

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));
const EVENING = new Date(2025, 2, 14, 21, 30);

let host: FakeHost;
let service: LocaleService | undefined;
let documentLang: string;
let langWrites: string[];

beforeEach(() => {
  host = new FakeHost();
  useHostTransport(host);
  documentLang = 'en';
  langWrites = [];
});

afterEach(() => {
  service?.dispose();
  service = undefined;
  vi.restoreAllMocks();
});

async function start(systemLocale: string | null | Promise<string | null>): Promise<LocaleService> {
  host.handle('os.locale', () => systemLocale);
  service = new LocaleService({
    set(language) {
      documentLang = language;
      langWrites.push(language);
    },
  });
  await settle();
  return service;
}

function state(s: LocaleService) {
  return {
    language: s.translator.current.value,
    current: s.current.value,
    lang: documentLang,
    quit: s.translator.translate('menu.quit'),
    firstDay: s.calendar.value.firstDayOfWeek,
    runUntil: s.translator.translate('calendar.startUntil', {
      value: formatShortDateTime(EVENING, s.current.value),
    }),
  };
}

describe('LocaleService at start-up', () => {
  it.each([
    [
      'de-CH',
      {
        language: 'de',
        current: 'de-CH',
        lang: 'de',
        quit: 'Beenden',
        firstDay: 1,
        runUntil: 'Starten bis 14.03.25, 21:30',
      },
    ],
    [
      'en-GB',
      {
        language: 'en',
        current: 'en-GB',
        lang: 'en',
        quit: 'Quit',
        firstDay: 0,
        runUntil: 'Run until 3/14/25, 9:30\u202FPM',
      },
    ],
    [
      'fr-CA',
      {
        language: 'fr',
        current: 'fr-CA',
        lang: 'fr',
        quit: 'Quitter',
        firstDay: 1,
        runUntil: 'Jusqu\u2019à 14/03/2025 21:30',
      },
    ],
    [
      'es-ES',
      {
        language: 'en',
        current: 'en-US',
        lang: 'en',
        quit: 'Quit',
        firstDay: 0,
        runUntil: 'Run until 3/14/25, 9:30\u202FPM',
      },
    ],
    [
      'de',
      {
        language: 'de',
        current: 'de',
        lang: 'de',
        quit: 'Beenden',
        firstDay: 1,
        runUntil: 'Starten bis 14.03.25, 21:30',
      },
    ],
  ])('system locale %s', async (tag, expected) => {
    const s = await start(tag);
    expect(s.locale.value).toBe(tag);
    expect(state(s)).toEqual(expected);
  });

  it('leaves the document attribute alone when English stays (es-ES, en-GB)', async () => {
    await start('es-ES');
    expect(langWrites).toEqual([]);
  });

  it('keeps English while the system gives no locale, or the query fails', async () => {
    const s = await start(null);
    expect(state(s)).toMatchObject({ language: 'en', current: 'en-US', lang: 'en' });
    expect(s.locale.value).toBe('');

    s.dispose();
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failed = await start(Promise.reject(new Rejection('no locale')));
    expect(failed.translator.current.value).toBe('en');
    expect(error).toHaveBeenCalledWith('Error fetching system locale:', hostError('no locale'));
  });
});

describe('LocaleService on locale-changed', () => {
  it.each([
    // from, to, expected after the change
    ['de-DE', 'es-ES', { language: 'en', current: 'en-US', lang: 'es', quit: 'Quit' }],
    ['de-DE', 'fr-FR', { language: 'fr', current: 'fr-FR', lang: 'fr', quit: 'Quitter' }],
    ['es-ES', 'de-AT', { language: 'de', current: 'de-AT', lang: 'de', quit: 'Beenden' }],
  ])('%s to %s switches the language', async (from, to, expected) => {
    const s = await start(from);
    host.emit('locale-changed', to);
    expect(state(s)).toMatchObject(expected);
  });

  it('de-DE to de-AT changes current but not the language, so the menu is not re-set', async () => {
    const s = await start('de-DE');
    const switches: string[] = [];
    s.translator.onChange((language) => switches.push(language));
    const currents: string[] = [];
    const stop = effect(() => void currents.push(s.current.value));
    host.emit('locale-changed', 'de-AT');
    stop();
    expect(switches).toEqual([]);
    expect(currents).toEqual(['de-DE', 'de-AT']);
    expect(langWrites).toEqual(['de']);
  });

  it('null keeps the language and falls back to en-US for dates until the next locale', async () => {
    const s = await start('fr-FR');
    host.emit('locale-changed', null);
    expect(state(s)).toMatchObject({ language: 'fr', current: 'en-US', lang: 'fr' });
    host.emit('locale-changed', 'fr-FR');
    expect(s.current.value).toBe('fr-FR');
  });

  it('an event that overtakes the start-up query wins over its late answer', async () => {
    let answer!: (tag: string) => void;
    const s = await start(new Promise<string>((resolve) => (answer = resolve)));
    host.emit('locale-changed', 'fr-FR');
    answer('de-DE');
    await settle();
    expect(s.locale.value).toBe('fr-FR');
    expect(s.translator.current.value).toBe('fr');
  });
});

describe('waitForLocale', () => {
  it('waits for the first non-empty tag, and answers at once afterwards', async () => {
    let answer!: (tag: string | null) => void;
    const s = await start(new Promise<string | null>((resolve) => (answer = resolve)));
    const first = s.waitForLocale();
    let settled = false;
    void first.then(() => (settled = true));
    host.emit('locale-changed', null);
    await settle();
    expect(settled).toBe(false);
    answer('de-CH');
    host.emit('locale-changed', 'de-CH');
    await expect(first).resolves.toBe('de-CH');
    await expect(s.waitForLocale()).resolves.toBe('de-CH');
  });
});

describe('waitForAnswer', () => {
  it.each([
    ['a tag', 'de-DE', 'de-DE'],
    ['no language (a C locale)', null, ''],
  ])('settles as soon as the system answers with %s', async (_, answer, expected) => {
    const s = await start(answer);
    await expect(s.waitForAnswer()).resolves.toBe(expected);
  });

  it('settles with an empty text when the query fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const s = await start(Promise.reject(new Rejection('no locale service')));
    await expect(s.waitForAnswer()).resolves.toBe('');
  });

  it('waits while the query is still on its way', async () => {
    let answer!: (tag: string | null) => void;
    const s = await start(new Promise<string | null>((resolve) => (answer = resolve)));
    let settled: string | undefined;
    void s.waitForAnswer().then((tag) => (settled = tag));
    await settle();
    expect(settled).toBeUndefined();
    answer('fr-FR');
    await settle();
    expect(settled).toBe('fr-FR');
  });
});
