/** A translation table: key segments leading to texts; a key is the dotted path to a text. */
export interface TranslationTable {
  readonly [segment: string]: string | TranslationTable;
}

/** The node at a dotted key: a text, a branch, or undefined when the path ends early. */
export function nodeAt(
  table: TranslationTable | undefined,
  key: string,
): string | TranslationTable | undefined {
  let node: string | TranslationTable | undefined = table;
  for (const segment of key.split('.')) {
    if (node === undefined || typeof node === 'string' || !Object.hasOwn(node, segment))
      return undefined;
    node = node[segment];
  }
  return node;
}

/** Every dotted key of a table that leads to a text, sorted. */
export function keysOf(table: TranslationTable, prefix = ''): string[] {
  const keys: string[] = [];
  for (const [segment, node] of Object.entries(table)) {
    const key = prefix + segment;
    if (typeof node === 'string') keys.push(key);
    else keys.push(...keysOf(node, `${key}.`));
  }
  return keys.sort();
}
