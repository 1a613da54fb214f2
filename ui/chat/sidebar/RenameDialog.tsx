import { useEffect, useState } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { renameChatTitle } from '../chatOperations';
import { closeRenameDialog } from '../chatSlice';
import ChatModal from '../ChatModal';

/** Renames the conversation named by `renameChatId`; the text is sent exactly as typed. */
export default function RenameDialog() {
  const dispatch = useAppDispatch();
  const isOpen = useAppSelector((s) => s.chat.isRenameOpen);
  const chatId = useAppSelector((s) => s.chat.renameChatId);
  const currentName = useAppSelector((s) => s.chat.currentChatName);
  const [text, setText] = useState(currentName);

  useEffect(() => setText(currentName), [currentName]);

  if (!isOpen) return null;
  const close = () => dispatch(closeRenameDialog());
  const confirm = () => {
    if (chatId !== null) void dispatch(renameChatTitle({ chat_id: chatId, newTitle: text }));
    close();
  };
  return (
    <ChatModal titleId="rename-dialog-title" title="重命名会话" className="w-80" onClose={close}>
      <input
        type="text"
        value={text}
        placeholder="请输入新的名称"
        onChange={(event) => setText(event.target.value)}
        className="mb-6 w-full rounded-md border border-gray-300 px-3 py-2 text-sm outline-none focus:border-purple-500"
        autoFocus
      />
      <div className="flex justify-end gap-2">
        <button
          type="button"
          onClick={close}
          className="rounded-md bg-gray-200 px-4 py-2 text-sm text-gray-800 hover:bg-gray-300"
        >
          取消
        </button>
        <button
          type="button"
          onClick={confirm}
          className="rounded-md bg-purple-600 px-4 py-2 text-sm text-white hover:bg-purple-700"
        >
          确认
        </button>
      </div>
    </ChatModal>
  );
}
