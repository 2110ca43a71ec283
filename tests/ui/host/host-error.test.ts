import { describe, expect, it } from 'vitest';
import { invoke } from '../../../ui/host/transport/calls';
import { FAILED, HostError, UNREACHABLE } from '../../../ui/host/host-error';
import { Rejection } from '../fakes/fake-host';
import { installFakeHost } from '../support/host-setup';

describe('invoke rejects with a HostError', () => {
  it.each([
    ['a code word', 'NotRunning', 'NotRunning', 'NotRunning', {}],
    ['a text', 'the arguments are not valid JSON', FAILED, 'the arguments are not valid JSON', {}],
    ['a one-word text that is no code', 'failed', FAILED, 'failed', {}],
    [
      'a kind with its data',
      { AssertionReleaseFailed: { id: 3, code: -536870212 } },
      'AssertionReleaseFailed',
      '{"AssertionReleaseFailed":{"id":3,"code":-536870212}}',
      { id: 3, code: -536870212 },
    ],
    ['an object of two kinds', { A: {}, B: {} }, FAILED, '{"A":{},"B":{}}', {}],
    ['a kind without data', { Weird: 1 }, FAILED, '{"Weird":1}', {}],
    ['a list', ['x'], FAILED, '["x"]', {}],
    ['null', null, FAILED, 'null', {}],
  ])('for %s', async (_, value, code, message, detail) => {
    const host = installFakeHost().handle('cmd', () => {
      throw new Rejection(value);
    });
    const error = await invoke('cmd').catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(HostError);
    expect(error).toMatchObject({ name: 'HostError', code, message, detail });
    expect(host.callsTo('cmd')).toHaveLength(1);
  });

  it('for a call the transport could not deliver, with the transport’s error as cause', async () => {
    const broken = new Error('bridge down');
    installFakeHost().handle('cmd', () => Promise.reject(broken));
    const error = await invoke('cmd').catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(HostError);
    expect(error).toMatchObject({ code: UNREACHABLE, message: 'bridge down', cause: broken });
  });

  it('reads as one line in a log: its name and the host’s text', () => {
    expect(String(HostError.fromRejection('unknown store'))).toBe('HostError: unknown store');
  });
});
