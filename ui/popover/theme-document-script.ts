// Loaded before anything else in the UI document, so the first paint has the right colours.
import { followColorScheme } from './theme-document';

followColorScheme();
