import type { en } from './en';

type Shape<T> = { readonly [K in keyof T]: T[K] extends string ? string : Shape<T[K]> };

/** The English table's keys with any texts: the compiler keeps the other tables complete. */
export type TableShape = Shape<typeof en>;
