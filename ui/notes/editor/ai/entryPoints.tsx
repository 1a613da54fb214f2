import type { Path, SlateEditor } from 'platejs';
import { useEditorRef } from 'platejs/react';
import type { MenuEntry } from '../menus/TriggerMenu';
import { selectBlocks } from '../selection/blockChoice';
import { openAIMenu } from './session';

/** The selection toolbar's first button. */
export function AskAIButton() {
  const editor = useEditorRef();
  return (
    <button
      type="button"
      className="nb-bar-button nb-ask-ai"
      title="Edit, generate, and more"
      onClick={() => openAIMenu(editor)}
    >
      ✦ Ask AI
    </button>
  );
}

/** The slash menu's "AI" entry. */
export const AI_SLASH_ENTRY: MenuEntry = {
  key: 'ai',
  label: 'AI',
  icon: <span aria-hidden>✦</span>,
  run: (editor: SlateEditor) => openAIMenu(editor),
};

/** The block menu's "Ask AI" on its blocks: the AI menu opens once the block menu is gone. */
export function askAIAfterMenu(editor: SlateEditor, paths: Path[]) {
  selectBlocks(editor, paths);
  setTimeout(() => openAIMenu(editor), 0);
}
