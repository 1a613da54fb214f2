import { useEffect, useState } from 'react';
import { useEditorRef, useEditorSelector, usePluginOption, useReadOnly } from 'platejs/react';
import { TOOLBAR_MARKS } from '../marks';
import { AIMenuPlugin } from '../ai/aiMenuPlugin';
import { AskAIButton } from '../ai/entryPoints';
import { startComment } from '../comments';
import { useEditableFocused } from './editableFocus';
import { LinkFormPlugin } from './linkForm';
import { Popup, selectionBox } from './Popup';
import { selectedTopTypes, TURN_INTO, turnInto, turnIntoLabel } from './turnInto';

const ORDER = ['top', 'top-start', 'top-end', 'bottom-start', 'bottom-end'] as const;

function TurnIntoMenu() {
  const editor = useEditorRef();
  const [open, setOpen] = useState(false);
  const label = useEditorSelector((e) => turnIntoLabel(selectedTopTypes(e)), []);
  return (
    <div className="nb-turn-into">
      <button
        type="button"
        className="nb-bar-button"
        title="Turn into"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        {label} ▾
      </button>
      {open && (
        <div className="nb-menu nb-turn-into-menu" role="menu">
          <div className="nb-menu-heading">Turn into</div>
          {TURN_INTO.map((kind) => (
            <div
              key={kind.type}
              role="menuitem"
              className="nb-menu-row"
              data-active={kind.label === label}
              onClick={() => {
                turnInto(editor, kind.type);
                setOpen(false);
                editor.tf.focus();
              }}
            >
              {kind.label}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

/** Above a non-empty text selection: "Turn into", the mark buttons and the link button. */
export function SelectionToolbar() {
  const editor = useEditorRef();
  const focused = useEditableFocused(editor);
  const readOnly = useReadOnly();
  const linkOpen = usePluginOption(LinkFormPlugin, 'open');
  const aiOpen = usePluginOption(AIMenuPlugin, 'open');
  const expanded = useEditorSelector(
    (e) => !!e.selection && e.api.isExpanded() && e.api.string(e.selection) !== '',
    [],
  );
  const marks = useEditorSelector((e) => e.api.marks() ?? {}, []);
  const inLink = useEditorSelector((e) => !!e.api.some({ match: { type: 'a' } }), []);
  const selectionKey = useEditorSelector((e) => JSON.stringify(e.selection), []);
  const [anchor, setAnchor] = useState(selectionBox);
  useEffect(() => setAnchor(selectionBox()), [selectionKey]);

  if (!focused || readOnly || !expanded || linkOpen || aiOpen) return null;
  return (
    <Popup anchor={anchor} order={[...ORDER]}>
      <div className="nb-menu nb-bar nb-selection-toolbar" style={{ maxWidth: '80vw' }}>
        <AskAIButton />
        <span className="nb-bar-separator" />
        <TurnIntoMenu />
        <span className="nb-bar-separator" />
        {TOOLBAR_MARKS.map((mark) => (
          <button
            key={mark.key}
            type="button"
            title={mark.label}
            aria-pressed={!!(marks as Record<string, unknown>)[mark.key]}
            className={`nb-bar-button nb-mark-${mark.key}`}
            onClick={() => {
              editor.tf.toggleMark(mark.key);
              editor.tf.focus();
            }}
          >
            {mark.glyph}
          </button>
        ))}
        <button
          type="button"
          title="Link"
          aria-pressed={inLink}
          className="nb-bar-button"
          onClick={() => editor.setOption(LinkFormPlugin, 'open', true)}
        >
          🔗
        </button>
        <button
          type="button"
          title="Comment (Ctrl+Shift+M)"
          className="nb-bar-button"
          onClick={() => startComment(editor)}
        >
          💬
        </button>
      </div>
    </Popup>
  );
}
