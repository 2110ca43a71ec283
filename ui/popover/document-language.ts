import type { DocumentLanguage } from '../i18n/locale-service';

/** The UI document's language attribute. */
export const documentLanguage: DocumentLanguage = {
  set(language) {
    document.documentElement.lang = language;
  },
};
