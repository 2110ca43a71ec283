import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  LoadedValue,
  ReplayStream,
  derived,
  reaction,
  reactive,
} from '../../ui/controller/reactive';
import { deferred } from './support/deferred';

const microtasks = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

describe('reaction', () => {
  it('runs at once, then once for a burst of changes, seeing the latest values', async () => {
    const a = reactive(1);
    const b = reactive('x');
    const seen: string[] = [];
    const dispose = reaction(() => {
      seen.push(`${a.value}${b.value}`);
    });
    expect(seen).toEqual(['1x']);

    a.value = 2;
    b.value = 'y';
    a.value = 3;
    expect(seen).toEqual(['1x']);
    await microtasks();
    expect(seen).toEqual(['1x', '3y']);

    dispose();
    a.value = 4;
    await microtasks();
    expect(seen).toEqual(['1x', '3y']);
  });

  it('keeps tracking after a deferred run and ends with the last cleanup', async () => {
    const a = reactive(0);
    const log: string[] = [];
    const dispose = reaction(() => {
      const value = a.value;
      log.push(`run ${value}`);
      return () => log.push(`cleanup ${value}`);
    });
    a.value = 1;
    await microtasks();
    a.value = 2;
    await microtasks();
    dispose();
    expect(log).toEqual(['run 0', 'cleanup 0', 'run 1', 'cleanup 1', 'run 2', 'cleanup 2']);
  });

  it('does not run when a derived value it reads keeps its result', async () => {
    const record = reactive({ list: ['a'], flag: false });
    const list = derived(() => record.value.list);
    const parity = derived(() => record.value.list.length % 2 === 0);
    const runs = { list: 0, parity: 0 };
    reaction(() => {
      void list.value;
      runs.list++;
    });
    reaction(() => {
      void parity.value;
      runs.parity++;
    });

    record.value = { ...record.peek(), flag: true }; // same list record
    await microtasks();
    expect(runs).toEqual({ list: 1, parity: 1 });

    record.value = { ...record.peek(), list: ['a', 'b', 'c'] }; // new list, same parity
    await microtasks();
    expect(runs).toEqual({ list: 2, parity: 1 });
  });
});

describe('ReplayStream', () => {
  it('gives a new subscriber the most recent value, then the following ones', () => {
    const stream = new ReplayStream<number>();
    const early: number[] = [];
    stream.subscribe((v) => early.push(v));
    stream.emit(1);
    stream.emit(2);
    const late: number[] = [];
    const unsubscribe = stream.subscribe((v) => late.push(v));
    stream.emit(3);
    unsubscribe();
    stream.emit(4);
    expect(early).toEqual([1, 2, 3, 4]);
    expect(late).toEqual([2, 3]);
  });

  it('latest() answers the last value, or waits for the next one', async () => {
    const stream = new ReplayStream<string | null>();
    const next = stream.latest();
    stream.emit(null);
    stream.emit('b');
    await expect(next).resolves.toBeNull();
    await expect(stream.latest()).resolves.toBe('b');
  });
});

describe('LoadedValue', () => {
  afterEach(() => vi.restoreAllMocks());

  function loaderFixture() {
    const loads: Array<ReturnType<typeof deferred<string>>> = [];
    const loader = () => {
      const load = deferred<string>();
      loads.push(load);
      return load.promise;
    };
    return { loads, loader };
  }

  it('holds its initial value until the first load, and keeps the old value during a reload', async () => {
    const { loads, loader } = loaderFixture();
    const value = new LoadedValue('initial', loader);
    expect(loads).toHaveLength(1);
    expect(value.value).toBe('initial');
    expect(value.isLoading.value).toBe(true);

    loads[0].resolve('first');
    await microtasks();
    expect(value.value).toBe('first');
    expect(value.isLoading.value).toBe(false);

    expect(value.reload()).toBe(true);
    expect(value.value).toBe('first');
    loads[1].resolve('second');
    await microtasks();
    expect(value.value).toBe('second');
  });

  it('ignores a reload while a load is outstanding', async () => {
    const { loads, loader } = loaderFixture();
    const value = new LoadedValue('initial', loader);
    expect(value.reload()).toBe(false);
    expect(loads).toHaveLength(1);
    loads[0].resolve('first');
    await microtasks();
    expect(value.reload()).toBe(true);
    expect(loads).toHaveLength(2);
  });

  it('set replaces at once and discards the outstanding load; a later reload is honoured', async () => {
    const { loads, loader } = loaderFixture();
    const value = new LoadedValue('initial', loader);
    value.set('stored');
    expect(value.value).toBe('stored');
    expect(value.isLoading.value).toBe(false);
    loads[0].resolve('stale');
    await microtasks();
    expect(value.value).toBe('stored');

    expect(value.reload()).toBe(true);
    loads[1].resolve('fresh');
    await microtasks();
    expect(value.value).toBe('fresh');
  });

  it('keeps its value when a loader fails, and can load again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { loads, loader } = loaderFixture();
    const value = new LoadedValue('initial', loader);
    loads[0].reject(new Error('down'));
    await microtasks();
    expect(value.value).toBe('initial');
    expect(value.reload()).toBe(true);
  });
});
