export type ParamValue = string | number | boolean | readonly (string | number | boolean)[];
export type Params = Readonly<Record<string, ParamValue | null | undefined>>;

// Two braces, at most one blank, a name, at most one blank, two braces.
const PLACEHOLDER = /\{\{ ?([^\s{}]+) ?\}\}/g;

function show(value: ParamValue): string {
  if (Array.isArray(value)) return value.map((item) => String(item)).join(', ');
  return String(value);
}

/** Replaces each placeholder by its parameter; one without a parameter stays as it is. */
export function interpolate(text: string, params?: Params): string {
  if (!params) return text;
  return text.replace(PLACEHOLDER, (placeholder, name: string) => {
    const value = Object.hasOwn(params, name) ? params[name] : undefined;
    return value === undefined || value === null ? placeholder : show(value);
  });
}
