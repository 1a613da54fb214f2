import { useState } from 'react';
import type { TElement } from 'platejs';
import { showCaption } from '@platejs/caption/react';
import { useEditorRef, type PlateEditor } from 'platejs/react';
import { Popup } from '../menus/Popup';
import { newElementId } from '../documentFormat';
import { ALIGN } from '../menus/blockActions';
import { editedAddress } from './mediaAddress';
import { fieldText } from '../../../core/fieldText';

/** The caption field is tied to the block's id; a block loaded without one gets it first. */
function showCaptionOf(editor: PlateEditor, element: TElement) {
  const path = editor.api.findPath(element);
  if (!path) return;
  let target = element;
  if (!element.id) {
    editor.tf.setNodes({ id: newElementId() }, { at: path });
    target = editor.api.node(path)![0] as TElement;
  }
  showCaption(editor, target);
}

/** "Edit link": the address in a 330 px field; Enter stores a valid one, Escape cancels. */
function EditLink({ element, onDone }: { element: TElement; onDone: () => void }) {
  const editor = useEditorRef();
  const [text, setText] = useState(fieldText(element.url));
  const [invalid, setInvalid] = useState(false);
  const kind = element.type === 'img' ? 'img' : 'media_embed';
  return (
    <input
      className="nb-media-link"
      autoFocus
      placeholder="Paste the embed link..."
      value={text}
      aria-invalid={invalid}
      onChange={(e) => {
        setText(e.target.value);
        setInvalid(false);
      }}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          onDone();
          editor.tf.focus();
        }
        if (e.key !== 'Enter') return;
        e.preventDefault();
        const url = editedAddress(kind, text);
        if (!url) {
          setInvalid(true);
          return;
        }
        const path = editor.api.findPath(element);
        if (path && url !== element.url) editor.tf.setNodes({ url }, { at: path });
        onDone();
        editor.tf.focus();
      }}
    />
  );
}

/**
 * Below a selected image or embed (editable, no text selected): "Edit link", "Caption", the three
 * alignments and deletion.
 */
export function MediaBar({ element, anchor }: { element: TElement; anchor: HTMLElement }) {
  const editor = useEditorRef();
  const [editing, setEditing] = useState(false);
  const r = anchor.getBoundingClientRect();
  const align = (element.align as string | undefined) ?? 'center';
  const at = () => editor.api.findPath(element);
  return (
    <Popup
      anchor={{ left: r.left, top: r.top, width: r.width, height: r.height }}
      order={['bottom', 'top']}
      gap={8}
    >
      <div className="nb-menu nb-bar nb-media-bar">
        {editing ? (
          <EditLink element={element} onDone={() => setEditing(false)} />
        ) : (
          <>
            <button type="button" className="nb-bar-button" onClick={() => setEditing(true)}>
              Edit link
            </button>
            <button
              type="button"
              className="nb-bar-button"
              onClick={() => showCaptionOf(editor, element)}
            >
              Caption
            </button>
            <span className="nb-bar-separator" />
            {ALIGN.map(([value, label]) => (
              <button
                key={value}
                type="button"
                className="nb-bar-button"
                title={`Align ${label.toLowerCase()}`}
                aria-pressed={align === value}
                onClick={() => {
                  const path = at();
                  if (path) editor.tf.setNodes({ align: value }, { at: path });
                }}
              >
                {label}
              </button>
            ))}
            <span className="nb-bar-separator" />
            <button
              type="button"
              className="nb-bar-button"
              title="Delete"
              onClick={() => {
                const path = at();
                if (!path) return;
                editor.tf.removeNodes({ at: path });
                editor.tf.focus();
              }}
            >
              🗑
            </button>
          </>
        )}
      </div>
    </Popup>
  );
}
