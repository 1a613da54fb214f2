import { useEffect, useState, type ReactNode } from 'react';
import type { SlateEditor } from 'platejs';
import { useEditorRef, useEditorSelector, usePluginOption } from 'platejs/react';
import { FilterRows, filterItems, menuKey, type FilterItem } from './FilterList';
import { Popup, selectionBox } from './Popup';
import { removeTriggerText, triggerQuery, type SlashMenuPlugin } from './triggerMenu';

export interface MenuEntry extends FilterItem {
  run: (editor: SlateEditor) => void;
  icon?: ReactNode;
}

/** The open menu of a trigger plugin, at the cursor, filtered by what was typed after it. */
export function TriggerMenu({
  plugin,
  entries,
  empty,
}: {
  plugin: typeof SlashMenuPlugin;
  entries: MenuEntry[];
  empty: string;
}) {
  const editor = useEditorRef();
  const start = usePluginOption(plugin, 'start');
  const query = useEditorSelector((e) => triggerQuery(e, start), [start]);
  const [active, setActive] = useState(0);
  const shown = query === null ? [] : filterItems(entries, query);
  const [anchor, setAnchor] = useState(selectionBox);

  useEffect(() => {
    if (start && query === null) editor.setOption(plugin, 'start', null);
  }, [editor, plugin, start, query]);
  useEffect(() => setActive(0), [query]);
  useEffect(() => setAnchor(selectionBox()), [start, query]);

  const close = () => editor.setOption(plugin, 'start', null);
  const pick = (entry: MenuEntry | undefined) => {
    if (!entry || !start) return;
    removeTriggerText(editor, start);
    close();
    entry.run(editor);
    editor.tf.focus();
  };

  useEffect(() => {
    editor.setOption(plugin, 'onKey', (event) =>
      menuKey(event, shown.length, active, setActive, () => pick(shown[active]), close),
    );
  });

  if (!start || query === null) return null;
  return (
    <Popup anchor={anchor} order={['bottom-start', 'top-start', 'bottom-end', 'top-end']} gap={4}>
      <div className="nb-menu nb-trigger-menu">
        <FilterRows
          items={shown}
          empty={empty}
          onPick={pick}
          active={active}
          onActive={setActive}
        />
      </div>
    </Popup>
  );
}
