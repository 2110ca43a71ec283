// The library functions the controller uses that the resident's script engine lacks. Each is
// added only where missing, so in a full engine (and in the tests) the built-in stays.

/* eslint-disable @typescript-eslint/no-unnecessary-condition -- the point is that they may be absent */

if (!globalThis.queueMicrotask) {
  // The engine runs promise reactions as posted events: as soon as anything can run after this.
  globalThis.queueMicrotask = (task: () => void): void => {
    Promise.resolve()
      .then(task)
      .catch((error: unknown) => console.error('A queued task failed:', error));
  };
}

if (!Promise.prototype.finally) {
  Object.defineProperty(Promise.prototype, 'finally', {
    configurable: true,
    writable: true,
    value: function <T>(this: Promise<T>, onFinally?: (() => void) | null): Promise<T> {
      if (typeof onFinally !== 'function') return this.then();
      return this.then(
        (value) => Promise.resolve(onFinally()).then(() => value),
        (reason: unknown) =>
          Promise.resolve(onFinally()).then(() => {
            throw reason;
          }),
      );
    },
  });
}

if (!Object.hasOwn) {
  Object.defineProperty(Object, 'hasOwn', {
    configurable: true,
    writable: true,
    value: (object: object, key: PropertyKey): boolean =>
      Object.prototype.hasOwnProperty.call(object, key),
  });
}

if (!Object.entries) {
  Object.defineProperty(Object, 'entries', {
    configurable: true,
    writable: true,
    value: (object: object): [string, unknown][] =>
      Object.keys(object).map((key) => [key, (object as Record<string, unknown>)[key]]),
  });
}

if (!Object.values) {
  Object.defineProperty(Object, 'values', {
    configurable: true,
    writable: true,
    value: (object: object): unknown[] =>
      Object.keys(object).map((key) => (object as Record<string, unknown>)[key]),
  });
}

if (!Object.fromEntries) {
  Object.defineProperty(Object, 'fromEntries', {
    configurable: true,
    writable: true,
    value: (entries: Iterable<readonly [PropertyKey, unknown]>): Record<PropertyKey, unknown> => {
      const object: Record<PropertyKey, unknown> = {};
      for (const [key, value] of entries) object[key] = value;
      return object;
    },
  });
}

if (!String.prototype.replaceAll) {
  Object.defineProperty(String.prototype, 'replaceAll', {
    configurable: true,
    writable: true,
    // Plain texts only, without `$` patterns: all the controller passes.
    value: function (this: string, search: string, replacement: string): string {
      if (typeof search !== 'string') throw new TypeError('replaceAll takes a text to search for');
      const text = String(this);
      if (search === '') return replacement + text.split('').join(replacement) + replacement;
      return text.split(search).join(replacement);
    },
  });
}
