import type { ReactNode } from 'react';

interface ChatModalProps {
  titleId: string;
  title: string;
  /** Size and layout of the box; the frame adds the white card look. */
  className: string;
  onClose: () => void;
  children: ReactNode;
}

/** The chat section's dialogs: a click on the dimmed backdrop closes them. */
export default function ChatModal({
  titleId,
  title,
  className,
  onClose,
  children,
}: ChatModalProps) {
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className={`${className} rounded-lg bg-white p-6 shadow-xl`}
      >
        <h2 id={titleId} className="mb-4 text-lg font-semibold text-gray-900">
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}
