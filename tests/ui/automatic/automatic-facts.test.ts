import { describe, expect, it } from 'vitest';
import {
  MAX_PLAYER_NAME,
  NO_FACTS,
  playerName,
  validFacts,
} from '../../../ui/controller/automatic/automatic-facts';

const GOOD = {
  media: { playing: true, players: ['vlc'], more: 0 },
  fullScreen: { known: true, active: false },
};

describe('the facts the host reports', () => {
  it.each<[string, unknown]>([
    ['null', null],
    ['a text', 'playing'],
    ['no media', { fullScreen: GOOD.fullScreen }],
    ['playing as a text', { ...GOOD, media: { ...GOOD.media, playing: 'yes' } }],
    ['players as an object', { ...GOOD, media: { ...GOOD.media, players: { 0: 'vlc' } } }],
    ['full screen without known', { ...GOOD, fullScreen: { active: true } }],
  ])('count as nothing known when malformed: %s', (_, facts) => {
    expect(validFacts(facts)).toEqual(NO_FACTS);
  });

  it('keep at most five names, count the rest, and drop what is no name', () => {
    const facts = validFacts({
      ...GOOD,
      media: { playing: true, players: ['a', 2, 'b', 'c', 'd', 'e', 'f', 'g'], more: 993 },
    });
    expect(facts.media).toEqual({ playing: true, players: ['a', 'b', 'c', 'd', 'e'], more: 995 });
  });

  it('name a player once, however many of its windows play, and count only other names', () => {
    const facts = validFacts({
      ...GOOD,
      media: {
        playing: true,
        players: ['Chromium', 'Chromium', ' Chromium\n', 'VLC media player', 'a', 'b', 'c', 'd'],
        more: 2,
      },
    });
    expect(facts.media).toEqual({
      playing: true,
      players: ['Chromium', 'VLC media player', 'a', 'b', 'c'],
      more: 3,
    });
  });

  it('are never full screen where full screen cannot be known', () => {
    expect(validFacts({ ...GOOD, fullScreen: { known: false, active: true } }).fullScreen).toEqual({
      known: false,
      active: false,
    });
  });
});

describe('a player name for a menu row', () => {
  it.each([
    ['vlc', 'vlc'],
    ['  two\n\tlines\u0000 ', 'two lines'],
    ['rtl\u202etxet', 'rtl txet'],
    ['\ufeffiso\u2067late\u2069d', 'iso late d'],
    ['', '?'],
    ['é'.repeat(60), `${'é'.repeat(MAX_PLAYER_NAME - 1)}…`],
    ['😀'.repeat(50), `${'😀'.repeat(MAX_PLAYER_NAME - 1)}…`],
  ])('%j becomes %j', (name, shown) => {
    expect(playerName(name)).toBe(shown);
  });
});
