import WebSocket from 'ws';

interface CdpResponse {
  id?: number;
  result?: Record<string, unknown>;
  error?: { message: string };
}

/** A minimal DevTools protocol client for one page target. */
export class CdpPage {
  private nextId = 1;
  private readonly pending = new Map<number, (response: CdpResponse) => void>();
  private closed = false;

  private constructor(private readonly socket: WebSocket) {
    socket.on('message', (data) => {
      const message = JSON.parse(frameText(data)) as CdpResponse;
      if (message.id !== undefined) this.pending.get(message.id)?.(message);
    });
    // A page that goes away (its process ended) answers nothing more: fail what waits on it.
    socket.on('close', () => {
      this.closed = true;
      for (const answer of [...this.pending.values()])
        answer({ error: { message: 'the page went away' } });
    });
  }

  /** Connects to the first page target of the debugging port that shows `urlPrefix`. */
  static async connect(port: number, urlPrefix: string): Promise<CdpPage | undefined> {
    let targets: { type: string; url: string; webSocketDebuggerUrl: string }[];
    try {
      const response = await fetch(`http://127.0.0.1:${port}/json/list`);
      targets = (await response.json()) as typeof targets;
    } catch {
      return undefined;
    }
    const page = targets.find((t) => t.type === 'page' && t.url.startsWith(urlPrefix));
    if (!page) return undefined;
    const socket = new WebSocket(page.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    return new CdpPage(socket);
  }

  send(method: string, params: Record<string, unknown> = {}): Promise<Record<string, unknown>> {
    if (this.closed) return Promise.reject(new Error(`${method}: the page went away`));
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => {
      this.pending.set(id, (response) => {
        this.pending.delete(id);
        if (response.error) reject(new Error(`${method}: ${response.error.message}`));
        else resolve(response.result ?? {});
      });
    });
  }

  /** Evaluates an expression in the page (awaiting promises) and returns its JSON value. */
  async evaluate<T>(expression: string): Promise<T> {
    const result = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    const details = result['exceptionDetails'] as
      { text: string; exception?: { description?: string } } | undefined;
    if (details) throw new Error(details.exception?.description ?? details.text);
    return (result['result'] as { value: T }).value;
  }

  close(): void {
    this.socket.close();
  }
}

/** The text of a message, whichever buffer form `ws` delivers it in. */
function frameText(data: WebSocket.RawData): string {
  if (Array.isArray(data)) return Buffer.concat(data).toString('utf8');
  return (Buffer.isBuffer(data) ? data : Buffer.from(data)).toString('utf8');
}
