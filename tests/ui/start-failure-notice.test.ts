import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppWatcherService } from '../../ui/controller/app-watcher/app-watcher-service';
import { CaffeinateService } from '../../ui/controller/caffeinate/caffeinate-service';
import {
  NOTICE_LOCALE_WAIT_MS,
  StartFailureNotice,
} from '../../ui/controller/caffeinate/start-failure-notice';
import { SettingsStore } from '../../ui/controller/settings/settings-store';
import { HostError } from '../../ui/host/host-error';
import { LocaleService } from '../../ui/i18n/locale-service';
import { FakeHost, Rejection } from './fakes/fake-host';
import { deferred } from './support/deferred';
import { FakeAwakeState } from './support/fake-awake-state';
import { FakeKeyValueStore } from './support/fake-key-value-store';
import { FakeNotices } from './support/fake-notices';
import { installFakeHost, settle } from './support/host-setup';

const TITLE = 'Kelo could not keep the computer awake';
// The host's codes as it sends them: signed 32-bit numbers.
const code = (unsigned: number) => unsigned | 0;
// The host's rejection values; the UI sees each as the HostError that `invoke` makes of it.
const UNSUPPORTED_VALUE = { AssertionCreationFailed: { code: code(0xe00002c7) } };
const refused = (value: unknown) => HostError.fromRejection(value);
const UNSUPPORTED = refused(UNSUPPORTED_VALUE);
const REFUSED = refused({ AssertionCreationFailed: { code: code(0xe00002e2) } });
const MISSING =
  'No power management service answered: logind or the screen saver service is missing.';

let host: FakeHost;
let notices: FakeNotices;
let errors: ReturnType<typeof vi.spyOn>;
const disposers: Array<() => void> = [];

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  notices = new FakeNotices(host);
  errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  for (const dispose of disposers.splice(0).reverse()) dispose();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The notice service with the system locale the host reports (a promise holds it back). */
async function createNotice(tag: string | Promise<string> = 'en-US'): Promise<StartFailureNotice> {
  host.handle('os.locale', () => tag);
  const locale = new LocaleService({ set: () => undefined });
  const notice = new StartFailureNotice(locale);
  disposers.push(
    () => locale.dispose(),
    () => notice.dispose(),
  );
  await settle();
  return notice;
}

describe('the words for each failure', () => {
  it.each([
    ['no logind or screen saver service', UNSUPPORTED_VALUE, MISSING],
    [
      'a refusal',
      { AssertionCreationFailed: { code: code(0xe00002e2) } },
      'The system refused permission to keep it awake.',
    ],
    [
      'a missing privilege',
      { AssertionCreationFailed: { code: code(0xe00002c1) } },
      'The system refused permission to keep it awake.',
    ],
    [
      'no answer in time',
      { AssertionCreationFailed: { code: code(0xe00002d6) } },
      'The power management service did not answer in time.',
    ],
    [
      'any other error of the service',
      { AssertionCreationFailed: { code: code(0xe00002bc) } },
      'The power management service reported an error (code 0xe00002bc).',
    ],
    ['a run already going', 'AlreadyRunning', 'Kelo is already keeping it awake.'],
    ['a run that had ended', 'NotRunning', 'The previous run had already ended.'],
    [
      'a run that could not be ended',
      { AssertionReleaseFailed: { id: 3, code: code(0xe00002f0) } },
      'The previous run could not be ended (code 0xe00002f0).',
    ],
    ['a rejected call', 'invalid args `duration`', 'Unexpected error: invalid args `duration`'],
    ['an unknown object', { Weird: { deep: [1] } }, 'Unexpected error: {"Weird":{"deep":[1]}}'],
  ])('%s', async (_, value, body) => {
    const notice = await createNotice();
    notice.failed(refused(value));
    await settle();
    expect(notices.shown).toEqual([{ id: 1, title: TITLE, body }]);
  });

  it('tells of a call that never reached the host by its message', async () => {
    const notice = await createNotice();
    notice.failed(HostError.unreachable(new Error('bridge down')));
    await settle();
    expect(notices.shown).toEqual([{ id: 1, title: TITLE, body: 'Unexpected error: bridge down' }]);
  });

  it('keeps an unknown failure short enough for a notification', async () => {
    const notice = await createNotice();
    notice.failed(refused('x'.repeat(5000)));
    await settle();
    expect(notices.shown[0]?.body.length).toBeLessThan(250);
    expect(notices.shown[0]?.body).toMatch(/^Unexpected error: x+\.\.\.$/);
  });

  it.each([
    [
      'de-DE',
      'Kelo konnte den Computer nicht wach halten / Kein Energieverwaltungsdienst hat geantwortet: logind oder der Bildschirmschoner-Dienst fehlt.',
      'Kelo konnte den Computer nicht wach halten / Der Energieverwaltungsdienst hat einen Fehler gemeldet (Code 0xe00002bc).',
    ],
    [
      'fr-CA',
      'Kelo n\u2019a pas pu garder l\u2019ordinateur éveillé / Aucun service de gestion de l\u2019énergie n\u2019a répondu : logind ou le service d\u2019économiseur d\u2019écran est absent.',
      'Kelo n\u2019a pas pu garder l\u2019ordinateur éveillé / Le service de gestion de l\u2019énergie a signalé une erreur (code 0xe00002bc).',
    ],
  ])('in the system language (%s)', async (tag, missing, serviceError) => {
    const notice = await createNotice(tag);
    notice.failed(UNSUPPORTED);
    notice.failed(refused({ AssertionCreationFailed: { code: code(0xe00002bc) } }));
    await settle();
    expect(notices.texts()).toEqual([missing, serviceError]);
  });

  it('waits for the system language, but not for ever', async () => {
    const answer = deferred<string>();
    const notice = await createNotice(answer.promise);
    notice.failed(UNSUPPORTED);
    await vi.advanceTimersByTimeAsync(NOTICE_LOCALE_WAIT_MS - 100);
    expect(notices.shown).toEqual([]);
    answer.resolve('de-AT');
    await settle();
    expect(notices.shown[0]?.title).toBe('Kelo konnte den Computer nicht wach halten');
  });

  it('is dropped when a start works while it waits for the language', async () => {
    const answer = deferred<string>();
    const notice = await createNotice(answer.promise);
    notice.failed(UNSUPPORTED);
    notice.succeeded();
    answer.resolve('en-GB');
    await settle();
    expect(notices.shown).toEqual([]);
  });

  it('goes out in English when the system names no language in time', async () => {
    const notice = await createNotice(new Promise<string>(() => undefined));
    notice.failed(UNSUPPORTED);
    await vi.advanceTimersByTimeAsync(NOTICE_LOCALE_WAIT_MS);
    await settle();
    expect(notices.texts()).toEqual([`${TITLE} / ${MISSING}`]);
  });
});

describe('where the notice goes', () => {
  it('a notification where the desktop shows them; the tooltip is left alone', async () => {
    const notice = await createNotice();
    notice.failed(UNSUPPORTED);
    await settle();
    expect(notices.shown).toHaveLength(1);
    expect(notice.unshown.value).toBeNull();
  });

  it('the tooltip where the desktop has no notification service, until a start works', async () => {
    notices.hasService = false;
    const notice = await createNotice();
    notice.failed(UNSUPPORTED);
    await settle();
    expect(notice.unshown.value).toEqual({ key: 'notice.reason.unsupported' });

    notice.failed(REFUSED);
    await settle();
    expect(notice.unshown.value).toEqual({ key: 'notice.reason.notPermitted' });

    notice.succeeded();
    expect(notice.unshown.value).toBeNull();
  });

  it('the tooltip when the host says so before it answers the call', async () => {
    host.handle('notice.show', () => {
      host.emit('notice-undelivered', {
        id: 41,
        reason: 'org.freedesktop.DBus.Error.ServiceUnknown',
      });
      return 41;
    });
    const notice = await createNotice();
    notice.failed(UNSUPPORTED);
    await settle();
    expect(notice.unshown.value).toEqual({ key: 'notice.reason.unsupported' });
  });

  it('the tooltip when the host cannot take notices at all, with a readable console line', async () => {
    host.handle('notice.show', () => {
      throw new Rejection('command notice.show not found');
    });
    const notice = await createNotice();
    notice.failed(UNSUPPORTED);
    await settle();
    expect(notice.unshown.value).toEqual({ key: 'notice.reason.unsupported' });
    expect(errors).toHaveBeenCalledWith('Failed to show a notice: command notice.show not found');
  });

  it('ignores word of an earlier notice', async () => {
    const notice = await createNotice();
    notice.failed(UNSUPPORTED);
    notice.failed(REFUSED);
    await settle();
    host.emit('notice-undelivered', { id: 1, reason: 'gone' });
    expect(notice.unshown.value).toBeNull();
  });
});

describe('how often', () => {
  it('a person’s own start is always answered; a retry only when its reason is new', async () => {
    const notice = await createNotice();
    notice.failed(UNSUPPORTED);
    notice.failed(UNSUPPORTED);
    notice.failed(UNSUPPORTED, { retry: true });
    notice.failed(UNSUPPORTED, { retry: true });
    notice.failed(REFUSED, { retry: true });
    await settle();
    expect(notices.shown.map((shown) => shown.body)).toEqual([
      MISSING,
      MISSING,
      'The system refused permission to keep it awake.',
    ]);

    notice.succeeded();
    notice.failed(REFUSED, { retry: true });
    await settle();
    expect(notices.shown).toHaveLength(4);
  });

  it('the app watcher, retrying every few seconds, gives one notice until a start works', async () => {
    const notice = await createNotice();
    const awake = new FakeAwakeState(host);
    host.handle('start_caffeinate', () => {
      throw new Rejection(UNSUPPORTED_VALUE);
    });
    host.handle('are_apps_running', () => true);
    new FakeKeyValueStore(host, { appsToWatch: ['/Applications/Safari.app'] });
    const settings = new SettingsStore();
    const caffeinate = new CaffeinateService(settings, notice);
    const watcher = new AppWatcherService(settings, caffeinate);
    disposers.push(
      () => settings.dispose(),
      () => caffeinate.dispose(),
      () => watcher.dispose(),
    );
    await settings.ready;
    await settle();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(host.callsTo('start_caffeinate').length).toBeGreaterThan(3);
    expect(notices.texts()).toEqual([`${TITLE} / ${MISSING}`]);
    expect(errors).toHaveBeenCalledWith(
      'Failed to start caffeinate: AssertionCreationFailed (code 0xe00002c7)',
    );

    new FakeAwakeState(host); // starts work again
    await vi.advanceTimersByTimeAsync(2500);
    expect(caffeinate.running.value).toBe(true);
    expect(awake.running).toBe(false); // the first fake no longer answers
    expect(notices.shown).toHaveLength(1);
  });
});
