/**
 * The texts the assistant sends: the three system and three user templates, the prompts of the
 * commands, and the filling of a template from the editor's context. Everything here is pure.
 */

export type SelectionState = 'default' | 'selecting' | 'blockSelecting';

const lines = (...all: string[]) => all.join('\n');

const SYSTEM_COMMON = lines(
  '你是一个先进的 AI 驱动的笔记助手，旨在提升笔记管理的生产力和创造力。',
  '直接响应用户的提示，提供清晰、简洁和相关的内容。保持中立和帮助的语气。',
  '',
  '规则：',
  '- <Document> 是用户正在处理的整个笔记。',
  '- <Reminder> 是如何回应指令的提醒，不适用于问题.',
  '- 其他内容是用户的提示.',
  '- 你的回应应根据用户的提示量身定制，提供精确的帮助来优化笔记管理。',
  '- 对于指令：严格按照 <Reminder> 的要求执行，仅提供要插入或替换的内容，不进行解释或评论。',
  '- 对于问题：提供简洁且有帮助的答案。必要时可以简要解释。',
  '- 关键：区分指令和问题。指令通常要求修改或添加内容，问题则是寻求信息或澄清。',
);

const system = (...own: string[]) => `${SYSTEM_COMMON}\n\n${lines(...own)}\n`;

export const SYSTEM_TEMPLATES: Record<SelectionState, string> = {
  default: system(
    '- <Block> 是用户正在处理的当前文本块。',
    '- 确保你的输出能够无缝地融入现有的 <Block> 结构。',
    '- 关键：只提供单一的文本块。不要创建多个段落或分块。',
    '<Block>',
    '{block}',
    '</Block>',
  ),
  selecting: system(
    '- <Block> 是包含用户选择的文本块，提供了上下文信息。',
    '- 确保你的输出能无缝地融入现有的 <Block> 结构。',
    '- <Selection> 是用户在块中选择并希望修改或询问的具体文本。',
    '- 在提供替换内容时，考虑 <Block> 提供的上下文，但只修改 <Selection>。你的回应应该是直接替换 <Selection> 的内容。',
    '<Block>',
    '{block}',
    '</Block>',
    '<Selection>',
    '{selection}',
    '</Selection>',
  ),
  blockSelecting: system(
    '- <Selection> 代表用户选择的完整文本块，用户希望修改或询问这些文本。',
    '- 你的回应应该是直接替换整个 <Selection>。',
    '- 除非有明确指示，否则保持所选块的整体结构和格式。',
    '- 关键：只提供替换 <Selection> 的内容，不要添加其他块或改变块结构，除非特别要求。',
    '<Selection>',
    '{block}',
    '</Selection>',
  ),
};

export const USER_TEMPLATES: Record<SelectionState, string> = {
  default: lines(
    '<Reminder>',
    '重要：不要使用块级格式化。你只能使用内联格式。',
    '重要：不要开始新行或新段落。',
    '永远不要写 <Block>。',
    '</Reminder>',
    '{prompt}',
  ),
  selecting: lines(
    '<Reminder>',
    '如果这是一个问题，请提供关于 <Selection> 的简洁、有帮助的回答。',
    '如果这是一个指令，请提供仅替换 <Selection> 的文本。不需要解释。',
    '确保它与 <Block> 无缝结合。如果 <Block> 为空，则写一个随机句子。',
    '永远不要写 <Block> 或 <Selection>。',
    '</Reminder>',
    '{prompt} about <Selection>',
  ),
  blockSelecting: lines(
    '<Reminder>',
    '如果这是一个问题，请提供关于 <Selection> 的简洁、有帮助的回答。',
    '如果这是一个指令，请提供仅替换整个 <Selection> 的内容。不需要解释。',
    '保持整体结构，除非特别指示。',
    '永远不要写 <Block> 或 <Selection>。',
    '</Reminder>',
    '{prompt} about <Selection>',
  ),
};

/** continueWrite in a block with nothing but white space: a new paragraph after the document. */
export const NEW_PARAGRAPH_PROMPT = lines(
  '<Document>',
  '{editor}',
  '</Document>',
  'Start writing a new paragraph AFTER <Document> ONLY ONE SENTENCE',
);

export const CONTINUE_PROMPT =
  'Continue writing AFTER <Block> ONLY ONE SENTENCE. DONT REPEAT THE TEXT.';

/** A prompt, or one text per selection state (the default one always given). */
export type Prompt = string | { default: string; selecting?: string; blockSelecting?: string };

/** The text of a prompt for a selection state. */
function promptFor(prompt: Prompt, state: SelectionState): string {
  if (typeof prompt === 'string') return prompt;
  if (state === 'blockSelecting' && prompt.blockSelecting !== undefined) {
    return prompt.blockSelecting;
  }
  if (state !== 'default' && prompt.selecting !== undefined) return prompt.selecting;
  return prompt.default;
}

/** The Markdown renderings a template may ask for; each is computed only when asked. */
export interface TemplateContext {
  state: SelectionState;
  editor: () => string;
  block: () => string;
  selection: () => string;
}

const replaceFirst = (text: string, key: string, value: () => string) =>
  text.includes(key) ? text.replace(key, value) : text;

/**
 * A template filled: the prompt first (so placeholders inside it are filled too), then the first
 * "{block}", "{editor}" and "{selection}", in that order.
 */
export function fillTemplate(template: string, prompt: Prompt, context: TemplateContext): string {
  let text = template.replace('{prompt}', () => promptFor(prompt, context.state));
  text = replaceFirst(text, '{block}', context.block);
  text = replaceFirst(text, '{editor}', context.editor);
  return replaceFirst(text, '{selection}', context.selection);
}

/** The user message and the system text of one submission. */
export function buildPrompts(prompt: Prompt, context: TemplateContext) {
  return {
    user: fillTemplate(USER_TEMPLATES[context.state], prompt, context),
    system: fillTemplate(SYSTEM_TEMPLATES[context.state], '', context),
  };
}
