import { useEffect, useRef } from 'react';
import { Plate, PlateContent, usePlateEditor } from 'platejs/react';
import { editorOptions } from './plugins';
import { openedValue, withoutTransient, type DocumentValue } from './documentFormat';
import { EditorOverlays } from './EditorOverlays';
import { BlockMenu, useBlockMenu } from './menus/BlockMenu';
import { BlockSelectionMargins } from './selection';
import { DndProvider } from 'react-dnd';
import { HTML5Backend } from 'react-dnd-html5-backend';
import './editor.css';

export interface DocumentEditorProps {
  /** The document shown; the host keys one instance per id, so it never changes for an instance. */
  viewId: string;
  /** The content as stored: element nodes, or a string that opens as HTML. */
  value: unknown;
  /** Each change of the value, with the whole new value; moves of the cursor alone are not told. */
  onChange: (value: DocumentValue) => void;
}

/**
 * Top-level blocks are drawn in groups of this many, each group laid out and painted only near
 * the view (`content-visibility: auto`), and a change re-renders only its own group. A screen
 * holds a few dozen blocks: small groups keep a long document's opening and typing close to a
 * short one's.
 */
const BLOCKS_PER_CHUNK = 32;

/**
 * The block editor of one note document. Its value is the stored form itself; transient pieces
 * (open menus' input nodes, draft comment marks) are left out of what it hands back.
 */
export default function DocumentEditor({ viewId, value, onChange }: DocumentEditorProps) {
  const emitted = useRef<unknown>(value);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  const editor = usePlateEditor(
    {
      id: `note-${viewId}`,
      ...editorOptions,
      value: openedValue(value),
      autoSelect: 'start',
      chunking: { chunkSize: BLOCKS_PER_CHUNK },
    },
    [viewId],
  );

  // The editor's value when it last told a change, or as it was made.
  const held = useRef<unknown>(null);
  if (held.current === null) held.current = editor.children;

  // A content handed in from outside (not the one this editor just reported) replaces the value.
  useEffect(() => {
    if (value === emitted.current) return;
    emitted.current = value;
    editor.tf.withoutSaving(() => editor.tf.setValue(openedValue(value)));
  }, [editor, value]);

  return (
    <DndProvider backend={HTML5Backend}>
      <Plate
        editor={editor}
        onChange={({ value: next }) => {
          // A move of the cursor hands back the value the editor already held: nothing to keep
          // or save (a save of a large document is megabytes).
          if (next === held.current) return;
          held.current = next;
          const cleaned = withoutTransient(next);
          emitted.current = cleaned;
          onChangeRef.current(cleaned);
        }}
      >
        <EditorSurface viewId={viewId} />
      </Plate>
    </DndProvider>
  );
}

/** The scroll area, the editable page and the pop-ups over it. */
function EditorSurface({ viewId }: { viewId: string }) {
  const { menu, setMenu, onContextMenu } = useBlockMenu();
  return (
    <div className="nb-scroll-area" data-testid="document-editor">
      <div id="scroll_container" className="nb-scroll-container">
        <BlockSelectionMargins />
        <PlateContent
          className="nb-editable"
          autoFocus
          spellCheck={false}
          data-view-id={viewId}
          onContextMenu={onContextMenu}
        />
        <EditorOverlays />
        <BlockMenu menu={menu} onClose={() => setMenu(null)} />
      </div>
    </div>
  );
}
