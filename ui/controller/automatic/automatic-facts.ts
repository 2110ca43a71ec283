import type { AutomaticFacts } from '../../host/automatic';

export const NO_FACTS: AutomaticFacts = Object.freeze({
  media: Object.freeze({ playing: false, players: Object.freeze([]), more: 0 }),
  fullScreen: Object.freeze({ known: false, active: false }),
});

/** At most this many players are named, each in at most this many characters. */
export const MAX_NAMED_PLAYERS = 5;
export const MAX_PLAYER_NAME = 40;

/**
 * The facts as the host sent them, checked: anything malformed counts as nothing playing and no
 * full screen known. Player names are outside input, cut and cleaned again here before they can
 * reach a menu row; a name the host gave twice (two windows of one player) is named once.
 */
export function validFacts(facts: unknown): AutomaticFacts {
  if (typeof facts !== 'object' || facts === null) return NO_FACTS;
  const { media, fullScreen } = facts as Record<string, unknown>;
  if (typeof media !== 'object' || media === null) return NO_FACTS;
  if (typeof fullScreen !== 'object' || fullScreen === null) return NO_FACTS;
  const { playing, players, more } = media as Record<string, unknown>;
  const { known, active } = fullScreen as Record<string, unknown>;
  if (
    typeof playing !== 'boolean' ||
    !Array.isArray(players) ||
    typeof known !== 'boolean' ||
    typeof active !== 'boolean'
  )
    return NO_FACTS;
  const names = [
    ...new Set(players.filter((name): name is string => typeof name === 'string').map(playerName)),
  ];
  const named = names.slice(0, MAX_NAMED_PLAYERS);
  const beyond = typeof more === 'number' && Number.isFinite(more) ? Math.max(0, more) : 0;
  return {
    media: {
      playing,
      players: named,
      more: Math.floor(beyond) + names.length - named.length,
    },
    fullScreen: { known, active: known && active },
  };
}

// Control, zero-width and direction characters: they would change how the row reads.
// eslint-disable-next-line no-control-regex
const UNSHOWN = /[\u0000-\u001f\u007f-\u009f\u200b-\u200f\u2028-\u202e\u2066-\u2069\ufeff]/g;

/** One line of printable text, at most MAX_PLAYER_NAME characters. */
export function playerName(name: string): string {
  const line = name.replace(UNSHOWN, ' ');
  const trimmed = line.replace(/\s+/g, ' ').trim();
  const chars = Array.from(trimmed);
  if (chars.length <= MAX_PLAYER_NAME) return trimmed || '?';
  return `${chars.slice(0, MAX_PLAYER_NAME - 1).join('')}…`;
}
