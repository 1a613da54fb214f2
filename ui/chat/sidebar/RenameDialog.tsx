import { useAppDispatch, useAppSelector } from '../../core/hooks';
import NameDialog from '../../core/NameDialog';
import { renameChatTitle } from '../chatOperations';
import { closeRenameDialog } from '../chatSlice';

/** Renames the conversation named by `renameChatId`; the text is sent exactly as typed. */
export default function RenameDialog() {
  const dispatch = useAppDispatch();
  const isOpen = useAppSelector((s) => s.chat.isRenameOpen);
  const chatId = useAppSelector((s) => s.chat.renameChatId);
  const currentName = useAppSelector((s) => s.chat.currentChatName);

  if (!isOpen) return null;
  const close = () => dispatch(closeRenameDialog());
  return (
    // Mounted afresh on each opening, so the field starts from the conversation's current name.
    <NameDialog
      titleId="rename-dialog-title"
      title="重命名会话"
      initialText={currentName}
      onConfirm={(text) => {
        if (chatId !== null) void dispatch(renameChatTitle({ chat_id: chatId, newTitle: text }));
        close();
      }}
      onCancel={close}
    />
  );
}
