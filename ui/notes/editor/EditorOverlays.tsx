import { LinkToolbar } from './menus/LinkToolbar';
import { SelectionToolbar } from './menus/SelectionToolbar';

/** The pop-ups drawn over the editor: selection toolbar and link toolbar. */
export function EditorOverlays() {
  return (
    <>
      <SelectionToolbar />
      <LinkToolbar />
    </>
  );
}
