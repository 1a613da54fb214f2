import ConfirmDialog from '../../core/ConfirmDialog';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { closeTab } from '../../core/uiSlice';
import { removeChat } from '../chatOperations';
import { closeConfirmDialog } from '../chatSlice';

/** Asks before deleting `deleteChatId`; the tab closes at once, whatever the service says. */
export default function DeleteConfirm() {
  const dispatch = useAppDispatch();
  const isOpen = useAppSelector((s) => s.chat.isConfirmOpen);
  const chatId = useAppSelector((s) => s.chat.deleteChatId);
  return (
    <ConfirmDialog
      isOpen={isOpen}
      title="确认删除"
      message="您确定要删除该会话吗？此操作无法撤销。"
      onCancel={() => dispatch(closeConfirmDialog())}
      onConfirm={() => {
        if (chatId !== null) void dispatch(removeChat(chatId));
        dispatch(closeConfirmDialog());
        if (chatId !== null) dispatch(closeTab(chatId));
      }}
    />
  );
}
