import { median } from './stats';

export interface Row {
  label: string;
  /** One value per program, NaN where it does not apply. */
  values: number[];
  digits: number;
  /** Describes the target and whether Kelo's value meets it. */
  target?: (kelo: number, floor: number) => string;
}

function cell(value: number, digits: number): string {
  return Number.isFinite(value) ? value.toFixed(digits) : '-';
}

function ratio(a: number, b: number): string {
  return Number.isFinite(a) && Number.isFinite(b) && b !== 0 ? `${(a / b).toFixed(2)}x` : '-';
}

/** The table: one column per program, Kelo's ratios to the others, and the target. */
export function renderTable(programs: string[], rows: Row[]): string {
  const keloIndex = programs.indexOf('kelo');
  // Ratios to Kelo only where Kelo has a column.
  const others = keloIndex < 0 ? [] : programs.filter((_, i) => i !== keloIndex);
  const header = ['measure (median)', ...programs, ...others.map((o) => `kelo/${o}`), 'target'];
  const body = rows.map((row) => {
    const kelo = row.values[keloIndex] ?? Number.NaN;
    const floor = row.values[programs.indexOf('floor')] ?? Number.NaN;
    return [
      row.label,
      ...row.values.map((v) => cell(v, row.digits)),
      ...others.map((o) => ratio(kelo, row.values[programs.indexOf(o)] ?? Number.NaN)),
      row.target && Number.isFinite(kelo) ? row.target(kelo, floor) : '',
    ];
  });
  const widths = header.map((_, c) =>
    Math.max(...[header, ...body].map((line) => (line[c] ?? '').length)),
  );
  const line = (cells: string[]) =>
    `| ${cells.map((text, c) => text.padEnd(widths[c] ?? 0)).join(' | ')} |`;
  return [
    line(header),
    `|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`,
    ...body.map(line),
  ].join('\n');
}

export function medianOf<T>(
  samples: readonly T[],
  pick: (sample: T) => number | undefined,
): number {
  return median(samples.map((s) => pick(s) ?? Number.NaN));
}
