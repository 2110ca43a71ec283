import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HoldersService, validReport } from '../../../ui/controller/holders/holders-service';
import { reactive } from '../../../ui/controller/reactive';
import type { HolderReport } from '../../../ui/host/holders';
import type { FakeHost } from '../fakes/fake-host';
import { deferred } from '../support/deferred';
import { installFakeHost, settle } from '../support/host-setup';

const FIREFOX: HolderReport = {
  own: [],
  others: [{ who: 'Firefox', why: 'Playing video', what: ['idle'], mode: 'block' }],
  more: 0,
};
const NOTHING: HolderReport = { own: [], others: [], more: 0 };

let host: FakeHost;
let service: HoldersService | undefined;
const running = reactive(false);
const names = reactive<readonly string[]>([]);

function start(): HoldersService {
  service = new HoldersService({ caffeinate: { running }, commandHolds: { names } });
  return service;
}

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  running.value = false;
  names.value = [];
});

afterEach(() => {
  service?.dispose();
  service = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('HoldersService', () => {
  it('reads the list at start, when the menu opens and when Kelo’s own holds change; never by itself', async () => {
    let answer = NOTHING;
    host.handle('holders.list', () => answer);
    const holders = start();
    await settle();
    expect(holders.report.value).toEqual(NOTHING);
    expect(host.callsTo('holders.list')).toHaveLength(1);

    answer = FIREFOX;
    host.emit('menu-opening', null);
    await settle();
    expect(holders.report.value).toEqual(FIREFOX);

    running.value = true;
    await settle();
    names.value = ['make'];
    await settle();
    expect(host.callsTo('holders.list')).toHaveLength(4);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(host.callsTo('holders.list')).toHaveLength(4);
  });

  it('reads one list at a time: openings while one is on its way make one more read', async () => {
    const first = deferred<unknown>();
    host.handle('holders.list', () => first.promise);
    const holders = start();
    for (let i = 0; i < 5; i++) host.emit('menu-opening', null);
    expect(host.callsTo('holders.list')).toHaveLength(1);
    host.handle('holders.list', () => FIREFOX);
    first.resolve(NOTHING);
    await settle();
    expect(host.callsTo('holders.list')).toHaveLength(2);
    expect(holders.report.value).toEqual(FIREFOX);
  });

  it('keeps the last list when a read fails or the host answers something else', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    host.handle('holders.list', () => FIREFOX);
    const holders = start();
    await settle();
    host.handle('holders.list', () => ({ own: [], others: 'Firefox', more: 0 }));
    host.emit('menu-opening', null);
    await settle();
    expect(holders.report.value).toEqual(FIREFOX);
    host.handle('holders.list', () => Promise.reject(new Error('no answer')));
    host.emit('menu-opening', null);
    await settle();
    expect(holders.report.value).toEqual(FIREFOX);
    expect(errors).toHaveBeenCalledTimes(2);
  });

  it.each<[string, unknown]>([
    ['no object', null],
    ['no own list', { others: [], more: 0 }],
    [
      'a holder without a reason',
      { own: [], others: [{ who: 'x', what: [], mode: 'block' }], more: 0 },
    ],
    [
      'a word that is no text',
      { own: [], others: [{ who: 'x', why: '', what: [1], mode: 'block' }], more: 0 },
    ],
    [
      'an unknown kind of own hold',
      { own: [{ kind: 'timer', name: '', display: false }], others: [], more: 0 },
    ],
    ['a negative count', { own: [], others: [], more: -1 }],
    ['a count that is no whole number', { own: [], others: [], more: 1.5 }],
  ])('refuses a report with %s', (_, answer) => {
    expect(validReport(answer)).toBeNull();
  });
});
