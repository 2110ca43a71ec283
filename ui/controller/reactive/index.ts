// The reactive building blocks of the UI controller. Reactive and derived values are the
// signals library's own; a derived value counts as changed only when its result is a different
// record or a different plain value.
export { batch, computed as derived, signal as reactive, untracked } from '@preact/signals-core';
export type { ReadonlySignal as ReadonlyReactive, Signal as Reactive } from '@preact/signals-core';
export { LoadedValue } from './loaded-value';
export { reaction, whenTurnsTrue, type Dispose } from './reaction';
export { ReplayStream, type Stream, type Unsubscribe } from './replay-stream';
