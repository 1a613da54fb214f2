import { TrailingBlockPlugin } from 'platejs';
import type { AnyPluginConfig } from 'platejs';
import type { PlatePlugin } from 'platejs/react';
import { basicBlockPlugins } from './blocks/basic';
import { listPlugins } from './blocks/list';
import { markPlugins } from './marks';
import { DocumentFormatPlugin, DocumentNodeIdPlugin } from './documentFormat';
import { TypedRulesPlugin } from './rules/typedRules';

/** Every capability of the editor, one entry (or group) per file. */
export const editorPlugins: PlatePlugin<AnyPluginConfig>[] = [
  ...basicBlockPlugins,
  ...markPlugins,
  ...listPlugins,
  TrailingBlockPlugin,
  DocumentFormatPlugin,
  DocumentNodeIdPlugin,
  TypedRulesPlugin,
] as PlatePlugin<AnyPluginConfig>[];

/** Options shared by the editor and by tests that build one without a screen. */
export const editorOptions = { plugins: editorPlugins };
