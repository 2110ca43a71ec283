import type { TestProject } from 'vitest/node';
import { buildPreview, servePreview } from './preview-server';

declare module 'vitest' {
  export interface ProvidedContext {
    previewUrl: string;
  }
}

/** Builds the page preview once for all page tests and serves it while they run. */
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const { url, server } = await servePreview(await buildPreview());
  project.provide('previewUrl', url);
  return () => new Promise((done) => server.close(() => done()));
}
