import type { DocumentLanguage } from './locale-service';

/** The UI document's language attribute. */
export const documentLanguage: DocumentLanguage = {
  set(language) {
    document.documentElement.lang = language;
  },
};
