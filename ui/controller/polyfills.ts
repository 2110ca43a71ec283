// The library functions the controller uses that the resident's script engine lacks. Each is
// added only where missing, so in a full engine (and in the tests) the built-in stays.

/** Adds `value` as `target[name]`, as the built-ins are (not enumerable), unless it is there. */
function addMissing(target: object, name: string, value: unknown): void {
  if (name in target) return;
  Object.defineProperty(target, name, { configurable: true, writable: true, value });
}

// The engine runs promise reactions as posted events: as soon as anything can run after this.
addMissing(globalThis, 'queueMicrotask', (task: () => void): void => {
  Promise.resolve()
    .then(task)
    .catch((error: unknown) => console.error('A queued task failed:', error));
});

addMissing(Promise.prototype, 'finally', function <
  T,
>(this: Promise<T>, onFinally?: (() => void) | null): Promise<T> {
  if (typeof onFinally !== 'function') return this.then();
  return this.then(
    (value) => Promise.resolve(onFinally()).then(() => value),
    (reason: unknown) =>
      Promise.resolve(onFinally()).then(() => {
        throw reason;
      }),
  );
});

addMissing(Object, 'hasOwn', (object: object, key: PropertyKey): boolean =>
  Object.prototype.hasOwnProperty.call(object, key),
);

addMissing(Object, 'entries', (object: object): [string, unknown][] =>
  Object.keys(object).map((key) => [key, (object as Record<string, unknown>)[key]]),
);

addMissing(Object, 'values', (object: object): unknown[] =>
  Object.keys(object).map((key) => (object as Record<string, unknown>)[key]),
);

addMissing(
  Object,
  'fromEntries',
  (entries: Iterable<readonly [PropertyKey, unknown]>): Record<PropertyKey, unknown> => {
    const object: Record<PropertyKey, unknown> = {};
    for (const [key, value] of entries) object[key] = value;
    return object;
  },
);

// Plain texts only, without `$` patterns: all the controller passes.
addMissing(
  String.prototype,
  'replaceAll',
  function (this: string, search: string, replacement: string): string {
    if (typeof search !== 'string') throw new TypeError('replaceAll takes a text to search for');
    const text = String(this);
    if (search === '') return replacement + text.split('').join(replacement) + replacement;
    return text.split(search).join(replacement);
  },
);
