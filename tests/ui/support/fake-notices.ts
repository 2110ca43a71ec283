import type { FakeHost } from '../fakes/fake-host';

export interface ShownNotice {
  id: number;
  title: string;
  body: string;
  actions?: Array<{ id: string; label: string }>;
}

/**
 * The host's notice facility: numbers each notice as the real host does and, when the desktop
 * has no notification service, follows the answer with "notice-undelivered". Records the
 * notices withdrawn, and lets a test pick a notice's action as the person would.
 */
export class FakeNotices {
  readonly shown: ShownNotice[] = [];
  readonly closed: number[] = [];
  /** Whether the desktop has a notification service. */
  hasService = true;

  constructor(private readonly host: FakeHost) {
    host
      .handle('notice.show', (args) => {
        const id = this.shown.length + 1;
        const shown: ShownNotice = {
          id,
          title: args['title'] as string,
          body: args['body'] as string,
        };
        if (args['actions'] !== undefined)
          shown.actions = args['actions'] as Array<{ id: string; label: string }>;
        this.shown.push(shown);
        if (!this.hasService) {
          setTimeout(
            () =>
              host.emit('notice-undelivered', {
                id,
                reason: 'org.freedesktop.DBus.Error.ServiceUnknown',
              }),
            0,
          );
        }
        return id;
      })
      .handle('notice.close', (args) => {
        this.closed.push(args['id'] as number);
        return null;
      });
  }

  /** The notices as "title / body". */
  texts(): string[] {
    return this.shown.map((notice) => `${notice.title} / ${notice.body}`);
  }

  /** The person picks `action` on notice `id`. */
  pick(id: number, action: string): void {
    this.host.emit('notice-action', { id, action });
  }
}
