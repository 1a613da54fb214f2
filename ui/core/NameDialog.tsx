import { useState } from 'react';
import Modal from './Modal';

interface NameDialogProps {
  titleId: string;
  title: string;
  initialText: string;
  /** Enter in the field confirms and Escape cancels; without it only the buttons decide. */
  keyboard?: boolean;
  onConfirm: (text: string) => void;
  onCancel: () => void;
}

/**
 * Asks for a new name. The text goes out exactly as typed, an empty one included: the service
 * judges names. A click on the dimmed overlay cancels.
 */
export default function NameDialog({
  titleId,
  title,
  initialText,
  keyboard = false,
  onConfirm,
  onCancel,
}: NameDialogProps) {
  const [text, setText] = useState(initialText);
  const confirm = () => onConfirm(text);
  return (
    <Modal
      titleId={titleId}
      title={title}
      className="w-80"
      onClose={onCancel}
      onSubmit={keyboard ? confirm : undefined}
    >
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
          onClick={onCancel}
          className="rounded-md bg-gray-200 px-4 py-2 text-sm text-gray-800 hover:bg-gray-300"
        >
          取消
        </button>
        <button
          type={keyboard ? 'submit' : 'button'}
          onClick={keyboard ? undefined : confirm}
          className="rounded-md bg-purple-600 px-4 py-2 text-sm text-white hover:bg-purple-700"
        >
          确认
        </button>
      </div>
    </Modal>
  );
}
