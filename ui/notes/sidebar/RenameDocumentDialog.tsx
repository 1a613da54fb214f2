import { useState } from 'react';

interface RenameDocumentDialogProps {
  initialName: string;
  onConfirm: (newName: string) => void;
  onCancel: () => void;
}

/**
 * Asks for a document's new name. The text goes out exactly as typed, an empty one included:
 * the service judges names. A click on the dimmed overlay cancels.
 */
export default function RenameDocumentDialog({
  initialName,
  onConfirm,
  onCancel,
}: RenameDocumentDialogProps) {
  const [text, setText] = useState(initialName);
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
      onClick={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      <form
        role="dialog"
        aria-modal="true"
        aria-labelledby="rename-document-title"
        className="w-80 rounded-lg bg-white p-6 shadow-xl"
        onSubmit={(event) => {
          event.preventDefault();
          onConfirm(text);
        }}
        onKeyDown={(event) => {
          if (event.key === 'Escape') onCancel();
        }}
      >
        <h2 id="rename-document-title" className="mb-4 text-lg font-semibold text-gray-900">
          重命名文档
        </h2>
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
            type="submit"
            className="rounded-md bg-purple-600 px-4 py-2 text-sm text-white hover:bg-purple-700"
          >
            确认
          </button>
        </div>
      </form>
    </div>
  );
}
