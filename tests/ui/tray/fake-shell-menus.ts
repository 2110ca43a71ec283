import type { MenuRowKind, MenuRowSpec } from '../../../ui/host/menu';
import { FakeHost, Rejection } from '../fakes/fake-host';
import { AnswerGate } from '../support/answer-gate';

/** A row of a fake native menu, as the shell would hold it. */
export interface FakeRow {
  readonly rid: number;
  readonly id: string | null;
  readonly kind: MenuRowKind;
  text: string;
  enabled: boolean;
  checked: boolean;
  icon: string | null;
  readonly accelerator: string | null;
  /** The rows of a submenu; null for other kinds. */
  readonly items: FakeRow[] | null;
}

const KINDS: readonly MenuRowKind[] = ['normal', 'icon', 'check', 'submenu', 'separator'];

/**
 * The shell's native menus and the tray icon `main-tray`, as the real shell behaves: rows with
 * handles, look-up by id at the top level and inside submenus, insert and remove, and clicks that
 * toggle a check row's mark before they are announced as "menu-action". Every answer can be held
 * back, so tests can make updates overlap.
 */
export class FakeShellMenus {
  /** The top-level menus by handle. */
  readonly menus = new Map<number, FakeRow[]>();
  /** The menu attached to the tray, its image paths and tooltips in order, and whether a click opens it. */
  readonly tray = {
    menu: null as number | null,
    images: [] as string[],
    tooltips: [] as (string | null)[],
    menuOnLeftClick: false,
  };
  /** Exit codes asked for. */
  readonly exits: number[] = [];
  appName: string | Rejection = 'kelo';
  private nextRid = 1;
  private readonly gate = new AnswerGate();

  constructor(private readonly host: FakeHost) {
    const answer =
      <T>(act: (args: Record<string, unknown>) => T) =>
      async (args: Record<string, unknown>) => {
        await this.gate.passage;
        return act(args);
      };
    host
      .handle(
        'menu.create',
        answer((a) => this.create(a['items'] as MenuRowSpec[])),
      )
      .handle(
        'menu.get',
        answer((a) => this.find(this.menu(a['rid']), a['id'] as string)?.rid ?? null),
      )
      .handle(
        'menu.items',
        answer((a) => this.submenu(a['rid']).map(rowInfo)),
      )
      .handle(
        'menu.setText',
        answer((a) => this.change(a, 'text')),
      )
      .handle(
        'menu.setEnabled',
        answer((a) => this.change(a, 'enabled')),
      )
      .handle(
        'menu.setChecked',
        answer((a) => this.change(a, 'checked')),
      )
      .handle(
        'menu.setIcon',
        answer((a) => this.change(a, 'icon')),
      )
      .handle(
        'menu.insert',
        answer((a) => this.insert(a)),
      )
      .handle(
        'menu.remove',
        answer((a) => this.remove(a)),
      )
      .handle('tray.getById', (a) => a['id'] === 'main-tray')
      .handle(
        'tray.setMenu',
        answer((a) => ((this.tray.menu = a['menu'] as number), null)),
      )
      .handle(
        'tray.setShowMenuOnLeftClick',
        (a) => ((this.tray.menuOnLeftClick = a['show'] as boolean), null),
      )
      .handle(
        'tray.setIcon',
        answer((a) => (this.tray.images.push(a['path'] as string), null)),
      )
      .handle(
        'tray.setTitle',
        answer((a) => (this.tray.tooltips.push(a['title'] as string | null), null)),
      )
      .handle('app.name', () => {
        if (this.appName instanceof Rejection) throw this.appName;
        return this.appName;
      })
      .handle('app.resolveResource', (a) => `/opt/kelo/resources/${a['path'] as string}`)
      .handle('app.exit', (a) => (this.exits.push(a['code'] as number), null));
  }

  /** Holds back every menu and tray answer until the returned function is called. */
  hold(): () => void {
    return this.gate.hold();
  }

  /** The rows of the menu attached to the tray; empty before there is one. */
  top(): FakeRow[] {
    return this.tray.menu === null ? [] : (this.menus.get(this.tray.menu) ?? []);
  }

  /** The top-level rows as short texts: "---" for separators, "(text)" for disabled rows. */
  outline(): string[] {
    return this.top().map(summary);
  }

  /** The row with this id anywhere in the tray's menu. */
  row(id: string): FakeRow {
    const row = this.find(this.top(), id);
    if (!row) throw new Error(`no row ${id}`);
    return row;
  }

  has(id: string): boolean {
    return this.find(this.top(), id) !== undefined;
  }

  /** Every row of the tray's menu, depth first. */
  all(): FakeRow[] {
    const out: FakeRow[] = [];
    const walk = (rows: FakeRow[]) => {
      for (const row of rows) {
        out.push(row);
        if (row.items) walk(row.items);
      }
    };
    walk(this.top());
    return out;
  }

  /** Clicks a row as the user would: by id, or by its parent's id and its position there. */
  click(target: string | { parentId: string; position: number }): void {
    let row: FakeRow;
    let parentId: string | null;
    let position: number;
    if (typeof target === 'string') {
      row = this.row(target);
      const parent = this.all().find((candidate) => candidate.items?.includes(row));
      parentId = parent?.id ?? null;
      position = (parent?.items ?? this.top()).indexOf(row);
    } else {
      const parent = this.row(target.parentId);
      const found = parent.items?.[target.position];
      if (!found) throw new Error(`no row ${target.position} in ${target.parentId}`);
      row = found;
      parentId = target.parentId;
      position = target.position;
    }
    if (!row.enabled) throw new Error(`row ${row.id ?? row.text} is disabled`);
    if (row.kind === 'check') row.checked = !row.checked;
    this.host.emit('menu-action', { rid: row.rid, id: row.id, parentId, position });
  }

  private create(items: MenuRowSpec[]): number {
    const rid = this.nextRid++;
    this.menus.set(
      rid,
      items.map((description) => this.build(description)),
    );
    return rid;
  }

  private build(description: MenuRowSpec): FakeRow {
    const kind = description.kind ?? 'normal';
    if (!KINDS.includes(kind)) throw new Rejection(`invalid menu row: kind ${kind}`);
    if (kind !== 'separator' && typeof description.text !== 'string')
      throw new Rejection('invalid menu row: `text`');
    if (kind === 'submenu' && !Array.isArray(description.items))
      throw new Rejection('invalid menu row: `items`');
    return {
      rid: this.nextRid++,
      id: description.id ?? null,
      kind,
      text: description.text ?? '',
      enabled: description.enabled ?? true,
      checked: kind === 'check' && (description.checked ?? false),
      icon: description.icon ?? null,
      accelerator: description.accelerator ?? null,
      items: kind === 'submenu' ? (description.items ?? []).map((item) => this.build(item)) : null,
    };
  }

  private menu(rid: unknown): FakeRow[] {
    const menu = this.menus.get(rid as number);
    if (!menu) throw new Rejection(`no menu with handle ${String(rid)}`);
    return menu;
  }

  private submenu(rid: unknown): FakeRow[] {
    const menu = this.menus.get(rid as number);
    if (menu) return menu;
    const row = this.byRid(rid);
    if (!row.items) throw new Rejection(`handle ${String(rid)} is not a menu or submenu`);
    return row.items;
  }

  private find(rows: FakeRow[], id: string): FakeRow | undefined {
    for (const row of rows) {
      if (row.id === id) return row;
      const inner = row.items && this.find(row.items, id);
      if (inner) return inner;
    }
    return undefined;
  }

  private byRid(rid: unknown): FakeRow {
    for (const menu of this.menus.values()) {
      const stack = [...menu];
      for (let row = stack.pop(); row; row = stack.pop()) {
        if (row.rid === rid) return row;
        if (row.items) stack.push(...row.items);
      }
    }
    throw new Rejection(`no menu row with handle ${String(rid)}`);
  }

  private change(
    args: Record<string, unknown>,
    field: 'text' | 'enabled' | 'checked' | 'icon',
  ): null {
    const row = this.byRid(args['rid']);
    if (field === 'text' && row.kind === 'separator')
      throw new Rejection('a separator has no text');
    if (field === 'checked' && row.kind !== 'check')
      throw new Rejection('only check rows have a check mark');
    const value = args[field];
    if (field === 'text' || field === 'icon') row[field] = value as string;
    else row[field] = value as boolean;
    return null;
  }

  private insert(args: Record<string, unknown>): number {
    const menu = this.submenu(args['rid']);
    const row = this.build(args['item'] as MenuRowSpec);
    menu.splice(Math.min(args['position'] as number, menu.length), 0, row);
    return row.rid;
  }

  private remove(args: Record<string, unknown>): null {
    const menu = this.submenu(args['rid']);
    const index = menu.findIndex((row) => row.rid === args['item']);
    if (index < 0)
      throw new Rejection(`row ${String(args['item'])} is not in menu ${String(args['rid'])}`);
    menu.splice(index, 1);
    return null;
  }
}

function rowInfo(row: FakeRow) {
  const { rid, id, kind, text, enabled, checked } = row;
  return { rid, id, kind, text, enabled, checked };
}

function summary(row: FakeRow): string {
  if (row.kind === 'separator') return '---';
  return row.enabled ? row.text : `(${row.text})`;
}
