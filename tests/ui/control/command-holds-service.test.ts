import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CommandHoldsService } from '../../../ui/controller/control/command-holds-service';
import type { FakeHost } from '../fakes/fake-host';
import { deferred } from '../support/deferred';
import { installFakeHost, settle } from '../support/host-setup';

let host: FakeHost;
let service: CommandHoldsService | undefined;

beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});

afterEach(() => {
  service?.dispose();
  service = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('CommandHoldsService', () => {
  it.each<[string, unknown, string[]]>([
    ['two commands', { commands: ['make', 'sleep'] }, ['make', 'sleep']],
    ['none', { commands: [] }, []],
    ['a name that is no text', { commands: ['make', 3] }, []],
    ['no list', { commands: 'make' }, []],
    ['no object', null, []],
  ])('%s: the names as reported, or none for a malformed report', async (_, report, names) => {
    host.handle('control.commands', () => report);
    service = new CommandHoldsService();
    await settle();
    expect(service.names.value).toEqual(names);
  });

  it('follows every change, and an event is newer than a query still on its way', async () => {
    const answer = deferred<unknown>();
    host.handle('control.commands', () => answer.promise);
    service = new CommandHoldsService();
    host.emit('command-holds', { commands: ['rsync'] });
    answer.resolve({ commands: [] });
    await settle();
    expect(service.names.value).toEqual(['rsync']);
    host.emit('command-holds', { commands: ['rsync', 'make'] });
    expect(service.names.value).toEqual(['rsync', 'make']);
  });

  it('an older host without the facility means no commands', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    service = new CommandHoldsService();
    await settle();
    expect(service.names.value).toEqual([]);
    expect(errors).toHaveBeenCalledWith(expect.stringContaining('control.commands'));
  });
});
