import { useEffect, useState } from 'react';
import { unwrapLink, upsertLink } from '@platejs/link';
import type { TElement } from 'platejs';
import { useEditorRef, useEditorSelector, usePluginOption, useReadOnly } from 'platejs/react';
import { safeLinkHref } from '../blocks/link';
import { LinkFormPlugin } from './linkForm';
import { Popup, selectionBox } from './Popup';

const BELOW = ['bottom-start', 'bottom-end', 'top-start', 'top-end'] as const;

function useLinkAtCursor() {
  return useEditorSelector((editor) => {
    if (!editor.selection) return null;
    const entry = editor.api.above({ match: { type: 'a' } });
    return entry ? (entry[0] as TElement) : null;
  }, []);
}

/** The 330 px form with "Paste link" and "Text to display"; Enter confirms, Escape cancels. */
function LinkForm({ link, onDone }: { link: TElement | null; onDone: () => void }) {
  const editor = useEditorRef();
  const [url, setUrl] = useState((link?.url as string) ?? '');
  const [text, setText] = useState(() =>
    link ? editor.api.string(editor.api.findPath(link)) : editor.api.string(editor.selection),
  );
  const confirm = () => {
    if (url.trim()) {
      editor.tf.focus();
      upsertLink(editor, { url: url.trim(), text: text || undefined, skipValidation: true });
    }
    onDone();
  };
  const keys = (e: React.KeyboardEvent) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      confirm();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      onDone();
      editor.tf.focus();
    }
  };
  return (
    <div className="nb-menu nb-link-form" style={{ width: 330 }}>
      <input
        autoFocus
        className="nb-menu-search"
        placeholder="Paste link"
        value={url}
        onChange={(e) => setUrl(e.target.value)}
        onKeyDown={keys}
      />
      <input
        className="nb-menu-search"
        placeholder="Text to display"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={keys}
      />
    </div>
  );
}

/**
 * The link form below the selection, and with the cursor in a link the small bar with "Edit
 * link", open and remove.
 */
export function LinkToolbar() {
  const editor = useEditorRef();
  const readOnly = useReadOnly();
  const open = usePluginOption(LinkFormPlugin, 'open');
  const link = useLinkAtCursor();
  const collapsed = useEditorSelector((e) => !!e.selection && e.api.isCollapsed(), []);
  const [anchor, setAnchor] = useState(selectionBox);
  const selectionKey = useEditorSelector((e) => JSON.stringify(e.selection), []);
  useEffect(() => setAnchor(selectionBox()), [selectionKey, open]);
  const close = () => editor.setOption(LinkFormPlugin, 'open', false);
  if (readOnly) return null;
  if (open) {
    return (
      <Popup anchor={anchor} order={[...BELOW]}>
        <LinkForm link={link} onDone={close} />
      </Popup>
    );
  }
  if (!link || !collapsed) return null;
  const href = safeLinkHref(link.url);
  return (
    <Popup anchor={anchor} order={[...BELOW]}>
      <div className="nb-menu nb-bar">
        <button
          type="button"
          className="nb-bar-button"
          onClick={() => editor.setOption(LinkFormPlugin, 'open', true)}
        >
          Edit link
        </button>
        <button
          type="button"
          className="nb-bar-button"
          title="Open link"
          disabled={!href}
          onClick={() => href && window.open(href, '_blank', 'noopener,noreferrer')}
        >
          ↗
        </button>
        <button
          type="button"
          className="nb-bar-button"
          title="Remove link"
          onClick={() => unwrapLink(editor)}
        >
          ✕
        </button>
      </div>
    </Popup>
  );
}
