import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// The interface's layers: the frame (ui/core) knows no feature and not the application that
// assembles them (ui/app); a feature reaches another only through its public face.
const FEATURES = ['account', 'chat', 'models', 'notes'];

// A feature's public face: its slices (state, types, and the operations on it), its operations
// file, its service calls, its pages, how a model type looks (models' modelTypeIcon, shown by
// chat), and what notes offer the chat (saving an answer to a note, attaching a note to a
// message, Markdown export).
const PUBLIC_FILE = String.raw`(\w+(Slice|Operations|Calls|Page|Section)|modelTypeIcon|markdown/(SaveToNoteButton|AttachNoteButton|ExportEntries))`;

const up = String.raw`^(\.\./)+`;

const frameRule = {
  patterns: [
    {
      regex: String.raw`${up}(${[...FEATURES, 'app'].join('|')})(/|$)`,
      message: 'The frame imports no feature and not the application; let the feature register.',
    },
  ],
};

function featureRule(feature) {
  const others = FEATURES.filter((f) => f !== feature).join('|');
  return {
    patterns: [
      {
        regex: String.raw`${up}(${others})/(?!${PUBLIC_FILE}$)`,
        message: "Another feature's internals: import its slice, operations or page instead.",
      },
      {
        regex: String.raw`${up}app(/|$)`,
        message: 'Features do not import the application that assembles them.',
      },
    ],
  };
}

const TESTS = ['**/*.test.ts', '**/*.test.tsx', 'ui/test/**', 'ui/**/testing/**', 'tests/**'];

export default tseslint.config(
  { ignores: ['node_modules', 'dist', 'dist-*', 'build', 'build-*', 'ui/public'] },
  js.configs.recommended,
  tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: { project: './tsconfig.eslint.json', tsconfigRootDir: import.meta.dirname },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // TypeScript already reports unused names, with the same exceptions as the compiler.
      '@typescript-eslint/no-unused-vars': 'off',
      // Passing on a caught value as it came is not inventing a non-error reason.
      '@typescript-eslint/prefer-promise-reject-errors': ['error', { allowThrowingUnknown: true }],
      // The store's state type is merged from the assembled reducers by one such interface.
      '@typescript-eslint/no-empty-object-type': [
        'error',
        { allowInterfaces: 'with-single-extends' },
      ],
    },
  },
  {
    // The editor library types its transforms and node fields loosely (any); checking every use
    // of them says nothing about our code.
    files: ['ui/notes/editor/**', 'ui/notes/markdown/**'],
    rules: {
      // Its generic getters return any; the assertion is what gives the value a type.
      '@typescript-eslint/no-unnecessary-type-assertion': 'off',
      '@typescript-eslint/no-unsafe-assignment': 'off',
      '@typescript-eslint/no-unsafe-argument': 'off',
      '@typescript-eslint/no-unsafe-call': 'off',
      '@typescript-eslint/no-unsafe-member-access': 'off',
      '@typescript-eslint/no-unsafe-return': 'off',
    },
  },
  {
    files: ['ui/core/**'],
    ignores: TESTS,
    rules: { 'no-restricted-imports': ['error', frameRule] },
  },
  {
    // Tests reach into loosely typed library objects (the editor's API, mocks); a wrong guess
    // there fails the test itself. Fake handlers are async without awaiting, as the real ones.
    files: TESTS,
    rules: {
      '@typescript-eslint/no-unsafe-assignment': 'off',
      '@typescript-eslint/no-unsafe-argument': 'off',
      '@typescript-eslint/no-unsafe-call': 'off',
      '@typescript-eslint/no-unsafe-member-access': 'off',
      '@typescript-eslint/no-unsafe-return': 'off',
      '@typescript-eslint/unbound-method': 'off',
      '@typescript-eslint/require-await': 'off',
      // Mocks stand for callbacks whose promise the code under test awaits.
      '@typescript-eslint/no-misused-promises': 'off',
    },
  },
  {
    // Browser drivers and pages answer JSON of their own shapes.
    files: ['tests/**', 'ui/**/testing/**'],
    rules: {
      '@typescript-eslint/no-explicit-any': 'off',
      '@typescript-eslint/no-base-to-string': 'off',
    },
  },
  {
    files: ['**/*.js', '**/*.mjs'],
    extends: [tseslint.configs.disableTypeChecked],
    languageOptions: { globals: { process: 'readonly', console: 'readonly', URL: 'readonly' } },
  },
  ...FEATURES.map((feature) => ({
    files: [`ui/${feature}/**`],
    ignores: TESTS,
    rules: { 'no-restricted-imports': ['error', featureRule(feature)] },
  })),
);
