import { useHostTransport } from './transport/calls';
import { ScriptTransport } from './transport/script-transport';

/** Connects the controller to the resident's script engine; call once, before any host call. */
export function connectScriptHost(): void {
  useHostTransport(new ScriptTransport());
}
