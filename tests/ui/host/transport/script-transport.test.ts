import { describe, expect, it } from 'vitest';
import { ScriptTransport, type ScriptHost } from '../../../../ui/host/transport/script-transport';

/** A bridge that answers every call, later, with this text. */
function answering(text: string): ScriptHost {
  return {
    call: (_name, _args, callback) => void setTimeout(() => callback(text), 0),
    onEvent: () => undefined,
  };
}

describe('ScriptTransport', () => {
  it.each([
    ['{"ok":true,"value":{"a":1}}', { ok: true, value: { a: 1 } }],
    ['{"ok":false,"value":"NotRunning"}', { ok: false, value: 'NotRunning' }],
    ['{"ok":true}', { ok: true, value: null }],
  ])('hands on the envelope %s', async (text, envelope) => {
    await expect(new ScriptTransport(answering(text)).call('x', '{}')).resolves.toEqual(envelope);
  });

  it.each(['not json', '[]', '{"value":1}', '{"ok":"yes","value":1}'])(
    'fails the call for the answer %s, which is no envelope',
    async (text) => {
      await expect(new ScriptTransport(answering(text)).call('x', '{}')).rejects.toThrow();
    },
  );

  it('fails to start without the bridge', () => {
    expect(() => new ScriptTransport()).toThrow('The native host is not available');
  });
});
