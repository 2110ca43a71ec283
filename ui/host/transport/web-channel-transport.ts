import type { Envelope, HostTransport } from './host-transport';

// Provided by Qt's qwebchannel.js, which the host injects before any page script runs.
interface QtHostObject {
  call(name: string, argsJson: string, callback: (envelopeJson: string) => void): void;
  hostEvent: { connect(handler: (name: string, payloadJson: string) => void): void };
}
declare const QWebChannel: new (
  transport: unknown,
  ready: (channel: { objects: Record<string, QtHostObject> }) => void,
) => unknown;
declare const qt: { webChannelTransport: unknown } | undefined;

/** The transport of the real program: one object `kelo` published on Qt's web channel. */
export class WebChannelTransport implements HostTransport {
  private readonly host: Promise<QtHostObject>;

  constructor() {
    this.host = new Promise((resolve, reject) => {
      if (typeof qt === 'undefined' || typeof QWebChannel === 'undefined') {
        reject(new Error('The native host is not available'));
        return;
      }
      new QWebChannel(qt.webChannelTransport, (channel) => {
        const host = channel.objects['kelo'];
        if (host) resolve(host);
        else reject(new Error('The native host did not publish its bridge'));
      });
    });
  }

  async call(name: string, argsJson: string): Promise<Envelope> {
    const host = await this.host;
    return new Promise((resolve) => {
      host.call(name, argsJson, (envelopeJson) => resolve(JSON.parse(envelopeJson) as Envelope));
    });
  }

  onEvent(receiver: (name: string, payloadJson: string) => void): void {
    this.host.then(
      (host) => host.hostEvent.connect(receiver),
      () => undefined,
    );
  }
}
