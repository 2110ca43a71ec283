import type { Plugin } from 'vite';
import { TABLES } from './tables';
import type { TranslationTable } from './translation-table';

/** A table as the shipped /i18n/LANG.json asset: the nested object, two-blank indent. */
function translationAssetText(table: TranslationTable): string {
  return `${JSON.stringify(table, null, 2)}\n`;
}

/** The assets, by path below the site root. */
export function translationAssets(): Map<string, string> {
  return new Map(
    Object.entries(TABLES).map(([language, table]) => [
      `i18n/${language}.json`,
      translationAssetText(table),
    ]),
  );
}

/**
 * Ships the compiled-in tables also as /i18n/en.json, /i18n/de.json and /i18n/fr.json, written
 * from the same tables at build time (and served by the dev server), so there is one source.
 */
export function translationAssetsPlugin(): Plugin {
  return {
    name: 'kelo-translation-assets',
    generateBundle() {
      for (const [fileName, source] of translationAssets())
        this.emitFile({ type: 'asset', fileName, source });
    },
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const source = translationAssets().get(
          (request.url ?? '').replace(/^\//, '').split('?')[0] ?? '',
        );
        if (source === undefined) return next();
        response.setHeader('Content-Type', 'application/json; charset=utf-8');
        response.end(source);
      });
    },
  };
}
