import { CommentPopup } from './comments';
import { AIMenu } from './ai/AIMenu';
import { LinkToolbar } from './menus/LinkToolbar';
import { SelectionToolbar } from './menus/SelectionToolbar';
import { TriggerMenu } from './menus/TriggerMenu';
import { MENTION_ENTRIES, SLASH_ENTRIES } from './menus/slashEntries';
import { MentionMenuPlugin, SlashMenuPlugin } from './menus/triggerMenu';

/** The pop-ups drawn over the editor: toolbars and the slash and mention menus. */
export function EditorOverlays() {
  return (
    <>
      <SelectionToolbar />
      <LinkToolbar />
      <CommentPopup />
      <TriggerMenu
        plugin={SlashMenuPlugin}
        entries={SLASH_ENTRIES}
        empty="No matching commands found"
      />
      <TriggerMenu plugin={MentionMenuPlugin} entries={MENTION_ENTRIES} empty="No results found" />
      <AIMenu />
    </>
  );
}
