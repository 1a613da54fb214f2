import MenuEntry from '../../core/MenuEntry';
import { useAppDispatch } from '../../core/hooks';
import type { ChatSummary } from '../../chat/chatSlice';
import type { PageEntry } from '../noteTypes';
import { ExportGlyph } from './markdownGlyphs';

const EXPORT_LABEL = '导出为 Markdown';

// The writers load with the first export, so the sidebars do not carry them.

/** A document row's menu entry: the document as a Markdown file through the save dialog. */
export function ExportDocumentEntry({ entry, onDone }: { entry: PageEntry; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const run = () => {
    onDone();
    void import('./noteActions').then(({ exportDocument }) =>
      dispatch(exportDocument(entry.view_id, String(entry.name ?? ''))),
    );
  };
  return (
    <MenuEntry icon={<ExportGlyph size={14} />} onClick={run}>
      {EXPORT_LABEL}
    </MenuEntry>
  );
}

/** A conversation row's menu entry: its questions and answers as a Markdown file. */
export function ExportConversationEntry({
  chat,
  onDone,
}: {
  chat: ChatSummary;
  onDone: () => void;
}) {
  const dispatch = useAppDispatch();
  const run = () => {
    onDone();
    void import('./conversationExport').then(({ exportConversation }) =>
      dispatch(exportConversation(chat)),
    );
  };
  return (
    <MenuEntry icon={<ExportGlyph size={14} />} onClick={run}>
      {EXPORT_LABEL}
    </MenuEntry>
  );
}
