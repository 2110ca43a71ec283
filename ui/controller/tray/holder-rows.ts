import type { HolderReport, OtherHolder, OwnHoldInfo } from '../../host/holders';
import type { MenuRow } from '../../host/menu';
import { HeldRow } from './held-row';
import type { Translate } from './tray-menu-layout';

/** At most this many holders are named; the rest are counted in one last row. */
export const HOLDER_ROWS = 20;

// logind's words (and the session manager's) as the tables name them.
const WHAT_KEYS: Readonly<Record<string, string>> = {
  sleep: 'sleep',
  idle: 'idle',
  shutdown: 'shutdown',
  'handle-lid-switch': 'handleLidSwitch',
  'handle-power-key': 'handlePowerKey',
  'handle-suspend-key': 'handleSuspendKey',
  'handle-hibernate-key': 'handleHibernateKey',
  'handle-reboot-key': 'handleRebootKey',
  logout: 'logout',
  'switch-user': 'switchUser',
};

/** "a", "a and b", "a, b and c" in the menu's language. */
function listText(t: Translate, items: readonly string[]): string {
  const last = items[items.length - 1] ?? '';
  if (items.length < 2) return last;
  return t('menu.holders.pair', { first: items.slice(0, -1).join(', '), second: last });
}

/** "blocks sleep and screen blanking", "delays shutdown"; null when nothing is named. */
export function effectText(t: Translate, what: readonly string[], mode: string): string | null {
  if (what.length === 0) return null;
  const words = what.map((word) => {
    const key = Object.hasOwn(WHAT_KEYS, word) ? WHAT_KEYS[word] : undefined;
    return key === undefined ? word : t(`menu.holders.what.${key}`);
  });
  return t(mode === 'delay' ? 'menu.holders.delays' : 'menu.holders.blocks', {
    what: listText(t, words),
  });
}

function withEffect(t: Translate, holder: string, effect: string | null): string {
  return effect === null ? holder : t('menu.holders.effect', { holder, effect });
}

/** "Firefox: Playing video — blocks sleep". The host has cleaned and shortened the texts. */
export function otherHolderText(t: Translate, holder: OtherHolder): string {
  const who = holder.who === '' ? t('menu.holders.unknownProgram') : holder.who;
  const named = holder.why === '' ? who : t('menu.holders.reason', { who, why: holder.why });
  return withEffect(t, named, effectText(t, holder.what, holder.mode));
}

/** The host names an automatic hold after its rule (host/automatic/automatic_holds.cpp). */
const AUTOMATIC_HOLD_KEYS: Readonly<Record<string, string>> = {
  'media playing': 'menu.holders.keloMedia',
  'full-screen window': 'menu.holders.keloFullScreen',
};

function automaticHoldText(t: Translate, name: string): string {
  const key = AUTOMATIC_HOLD_KEYS[name];
  return key ? t(key) : t('menu.holders.keloHold', { name });
}

/** Kelo's own hold; the person's run keeps the display on as the setting says. */
export function ownHoldText(t: Translate, hold: OwnHoldInfo, runDisplay: boolean): string {
  const display = hold.kind === 'run' ? runDisplay : hold.display;
  const named =
    hold.kind === 'run'
      ? t('menu.holders.keloRun')
      : hold.kind === 'automatic'
        ? automaticHoldText(t, hold.name)
        : t('menu.holders.keloHold', { name: hold.name });
  return withEffect(t, named, effectText(t, display ? ['sleep', 'idle'] : ['sleep'], 'block'));
}

/**
 * The rows of "What keeps this computer awake": Kelo's own holds, then the others', at most
 * HOLDER_ROWS in all and "and N more" after them; a line saying nothing (else) holds when no
 * other program does; a line saying it is looking before the first answer.
 */
export function holderTexts(
  t: Translate,
  report: HolderReport | null,
  runDisplay: boolean,
): string[] {
  if (report === null) return [t('menu.holders.checking')];
  const named = [
    ...report.own.map((hold) => ownHoldText(t, hold, runDisplay)),
    ...report.others.map((holder) => otherHolderText(t, holder)),
  ];
  const shown = named.slice(0, HOLDER_ROWS);
  const more = report.more + named.length - shown.length;
  if (more > 0) shown.push(t('menu.holders.more', { value: more }));
  else if (report.others.length === 0)
    shown.push(t(report.own.length === 0 ? 'menu.holders.nothing' : 'menu.holders.nothingElse'));
  return shown;
}

/**
 * Shows `texts` as the disabled rows of a submenu whose rows are `held`, relabelling the rows it
 * has, adding and removing at the end: a row that shows the same text costs nothing.
 */
export async function showRows(
  parent: MenuRow,
  held: HeldRow[],
  texts: readonly string[],
): Promise<void> {
  for (const [position, text] of texts.entries()) {
    const row = held[position];
    if (row) {
      await row.setText(text);
    } else {
      const made = await parent.insert({ text, enabled: false }, position);
      held.push(new HeldRow(made, { text, enabled: false }));
    }
  }
  while (held.length > texts.length) {
    const row = held.pop();
    if (row) await parent.remove(row.row);
  }
}
