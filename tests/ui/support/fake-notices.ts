import type { FakeHost } from '../fakes/fake-host';

export interface ShownNotice {
  id: number;
  title: string;
  body: string;
}

/**
 * The host's notice facility: numbers each notice as the real host does and, when the desktop
 * has no notification service, follows the answer with "notice-undelivered".
 */
export class FakeNotices {
  readonly shown: ShownNotice[] = [];
  /** Whether the desktop has a notification service. */
  hasService = true;

  constructor(host: FakeHost) {
    host.handle('notice.show', (args) => {
      const id = this.shown.length + 1;
      this.shown.push({ id, title: args['title'] as string, body: args['body'] as string });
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
    });
  }

  /** The notices as "title / body". */
  texts(): string[] {
    return this.shown.map((notice) => `${notice.title} / ${notice.body}`);
  }
}
