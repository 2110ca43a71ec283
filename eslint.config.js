// Type-checked rules over every TypeScript file the project compiles.
import js from '@eslint/js';
import path from 'node:path';
import tseslint from 'typescript-eslint';

const UI = path.join(import.meta.dirname, 'ui');

/**
 * Which folders of `ui/` each folder may import from (besides itself). Arrows point down:
 * host ← shared ← i18n ← controller | pages ← popover. The controller and the popover are two
 * programs and never import each other; what both need lives in `shared/`.
 */
const UI_LAYERS = {
  host: [],
  shared: ['host'],
  i18n: ['host', 'shared'],
  controller: ['host', 'shared', 'i18n'],
  pages: ['host', 'shared', 'i18n', 'platform.ts'],
  popover: ['host', 'shared', 'i18n', 'pages', 'platform.ts'],
  'platform.ts': [],
  'platform-define.ts': [],
};

/** The top folder (or file) of `ui/` that holds `file`, or null outside `ui/`. */
function uiPart(file) {
  const relative = path.relative(UI, file);
  if (relative.startsWith('..') || path.isAbsolute(relative)) return null;
  const [first, ...rest] = relative.split(path.sep);
  return rest.length === 0 && !first.endsWith('.ts') ? `${first}.ts` : first;
}

const uiBoundaries = {
  meta: {
    type: 'problem',
    docs: { description: 'Imports within ui/ follow the layers; only ui/host/ uses the transport' },
    messages: {
      layer:
        'ui/{{from}} may not import from ui/{{to}} (allowed: {{allowed}}); move what both need to ui/shared/',
      transport: 'Only ui/host/ talks to the transport: call a typed function of ui/host/ instead',
    },
    schema: [],
  },
  create(context) {
    const from = uiPart(context.filename);
    if (from === null) return {};
    const check = (node, specifier) => {
      if (typeof specifier !== 'string' || !specifier.startsWith('.')) return;
      const target = path.resolve(path.dirname(context.filename), specifier);
      const to = uiPart(target.endsWith('.ts') ? target : `${target}.ts`);
      if (to === null) return;
      if (
        from !== 'host' &&
        path.relative(path.join(UI, 'host', 'transport'), target).split(path.sep)[0] !== '..'
      ) {
        context.report({ node, messageId: 'transport' });
        return;
      }
      if (to === from) return;
      const allowed = UI_LAYERS[from] ?? [];
      if (!allowed.includes(to))
        context.report({
          node,
          messageId: 'layer',
          data: { from, to, allowed: allowed.join(', ') || 'none' },
        });
    };
    return {
      ImportDeclaration: (node) => check(node.source, node.source.value),
      ExportNamedDeclaration: (node) => node.source && check(node.source, node.source.value),
      ExportAllDeclaration: (node) => check(node.source, node.source.value),
      ImportExpression: (node) =>
        node.source.type === 'Literal' && check(node.source, node.source.value),
    };
  },
};

export default tseslint.config(
  { ignores: ['build/**', 'node_modules/**', 'test-results/**', 'eslint.config.js'] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
    },
    rules: {
      // A caught value passes on as it came, in a rejection as in a rethrow (which
      // only-throw-error allows by default).
      '@typescript-eslint/prefer-promise-reject-errors': ['error', { allowThrowingUnknown: true }],
      // Destructuring a member away to copy the rest is how an object loses one member.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  {
    files: ['ui/**/*.ts'],
    plugins: { kelo: { rules: { 'ui-boundaries': uiBoundaries } } },
    rules: { 'kelo/ui-boundaries': 'error' },
  },
);
