import { CODE_LANGUAGES } from '../editor/blocks/codeLanguages';

// Names a fence often carries for a language the editor lists under another value.
const ALIASES: Record<string, string> = {
  js: 'javascript',
  mjs: 'javascript',
  cjs: 'javascript',
  ts: 'typescript',
  py: 'python',
  python3: 'python',
  sh: 'bash',
  zsh: 'bash',
  yml: 'yaml',
  md: 'markdown',
  rb: 'ruby',
  kt: 'kotlin',
  golang: 'go',
  cs: 'csharp',
  'c#': 'csharp',
  ps1: 'powershell',
  tex: 'latex',
  dockerfile: 'docker',
  proto: 'protobuf',
  objc: 'objectivec',
  'objective-c': 'objectivec',
  htm: 'html',
};

// "No language" as fences and the chat's code blocks spell it.
const PLAIN = new Set(['', 'text', 'plain', 'plaintext', 'txt']);

/**
 * A fence's language as a code block's `lang`: a language of the editor's list by its value,
 * label or a usual short name; undefined for plain text. A language the list lacks is kept as
 * written (lower case), so that it comes back out on export.
 */
export function codeBlockLang(fence: unknown): string | undefined {
  if (typeof fence !== 'string') return undefined;
  const name = fence.trim().split(/\s/)[0].toLowerCase();
  if (PLAIN.has(name)) return undefined;
  const known = CODE_LANGUAGES.find((l) => l.key === name || l.label.toLowerCase() === name);
  if (known) return known.key === 'text' ? undefined : known.key;
  return ALIASES[name] ?? name;
}
