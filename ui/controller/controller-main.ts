// The controller's entry in the resident's script engine. The polyfills come first: every
// module after them may use what they add.
import './polyfills';
import { connectScriptHost } from '../host/connection';
import { createServices, type Services } from './services';

declare global {
  // The debug hook and the tests read the services from here.
  var keloServices: Services | undefined;
}

connectScriptHost();
globalThis.keloServices = createServices();
