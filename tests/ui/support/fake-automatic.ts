import type { AutomaticFacts } from '../../../ui/host/automatic';
import type { FakeHost } from '../fakes/fake-host';

/** The host's automatic side: answers the facts, reports their changes, keeps the holds. */
export class FakeAutomatic {
  facts: AutomaticFacts;
  /** The holds as the host keeps them, in the order taken. */
  readonly holds: string[] = [];
  /** Every hold call, as "media on", "fullScreen off". */
  readonly changes: string[] = [];
  /** Every watch call, as "media fullScreen", "media", "" (none). */
  readonly watches: string[] = [];

  constructor(
    private readonly host: FakeHost,
    fullScreenKnown = true,
  ) {
    this.facts = {
      media: { playing: false, players: [], more: 0 },
      fullScreen: { known: fullScreenKnown, active: false },
    };
    host.handle('automatic.facts', () => this.facts);
    host.handle('automatic.watch', ({ media, fullScreen }) => {
      this.watches.push([media ? 'media' : '', fullScreen ? 'fullScreen' : ''].join(' ').trim());
      return null;
    });
    host.handle('automatic.hold', ({ reason, held }) => {
      const name = String(reason);
      this.changes.push(`${name} ${held ? 'on' : 'off'}`);
      const at = this.holds.indexOf(name);
      if (held && at < 0) this.holds.push(name);
      if (!held && at >= 0) this.holds.splice(at, 1);
      return { holds: [...this.holds] };
    });
  }

  /** Media plays (by these players) or not. */
  media(playing: boolean, players: string[] = playing ? ['vlc'] : [], more = 0): void {
    this.facts = { ...this.facts, media: { playing, players, more } };
    this.host.emit('automatic-facts', this.facts);
  }

  fullScreen(active: boolean): void {
    this.facts = { ...this.facts, fullScreen: { ...this.facts.fullScreen, active } };
    this.host.emit('automatic-facts', this.facts);
  }
}
