// ESLint for the page script, the tests, the build scripts and the benchmarks.
// Besides the recommended rules it keeps the page's data flow one way: no
// import cycles, records assigned only by the store, markup written only
// through the one setter.
import js from '@eslint/js';
import globals from 'globals';
import { createNodeResolver, flatConfigs } from 'eslint-plugin-import-x';

export default [
  { ignores: ['ui/dist/', 'build/', 'node_modules/', 'services/', 'packaging/', 'tests/host/fixtures/'] },
  js.configs.recommended,
  flatConfigs.recommended,
  {
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module' },
    settings: { 'import-x/resolver-next': [createNodeResolver()] },
    rules: {
      'import-x/no-cycle': ['error', { ignoreExternal: true }],
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', ignoreRestSiblings: true }],
    },
  },
  {
    files: ['ui/src/**/*.js'],
    languageOptions: { globals: { ...globals.browser } },
    rules: {
      // Layers depend downward only: app → views → store → rules → lib.
      'import-x/no-restricted-paths': [
        'error',
        {
          zones: [
            { target: './ui/src/views', from: './ui/src/app', message: 'Views are wired by app/, never the reverse.' },
            { target: './ui/src/store', from: ['./ui/src/app', './ui/src/views'] },
            { target: './ui/src/rules', from: ['./ui/src/app', './ui/src/views', './ui/src/store/store.js'] },
            { target: './ui/src/lib', from: ['./ui/src/app', './ui/src/views', './ui/src/store', './ui/src/rules'] },
          ],
        },
      ],
      'no-restricted-syntax': [
        'error',
        {
          selector: "AssignmentExpression[left.type='MemberExpression'][left.property.name='innerHTML']",
          message: 'Write markup with setMarkup from lib/html.js.',
        },
        {
          selector: "AssignmentExpression > MemberExpression.left[object.name='state']",
          message: 'Records change only through update() in the store.',
        },
      ],
    },
  },
  {
    files: ['ui/src/lib/html.js'],
    rules: { 'no-restricted-syntax': 'off' },
  },
  {
    files: ['ui/public/sw.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.serviceworker } },
  },
  {
    files: ['tests/**/*.mjs', 'scripts/**/*.mjs', 'benchmarks/**/*.mjs', 'eslint.config.js'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
