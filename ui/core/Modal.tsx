import type { ReactNode } from 'react';

interface ModalProps {
  titleId: string;
  title: string;
  /** Size and layout of the box; the frame adds the white card look. */
  className: string;
  onClose: () => void;
  /**
   * When given, the box is a form: Enter in a field or a submit button calls this, and Escape
   * closes.
   */
  onSubmit?: () => void;
  children: ReactNode;
}

/** A dialog over a dimmed backdrop; a click on the backdrop closes it. */
export default function Modal({
  titleId,
  title,
  className,
  onClose,
  onSubmit,
  children,
}: ModalProps) {
  const heading = (
    <h2 id={titleId} className="mb-4 text-lg font-semibold text-gray-900">
      {title}
    </h2>
  );
  const boxClass = `${className} rounded-lg bg-white p-6 shadow-xl`;
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      {onSubmit ? (
        <form
          role="dialog"
          aria-modal="true"
          aria-labelledby={titleId}
          className={boxClass}
          onSubmit={(event) => {
            event.preventDefault();
            onSubmit();
          }}
          onKeyDown={(event) => {
            if (event.key === 'Escape') onClose();
          }}
        >
          {heading}
          {children}
        </form>
      ) : (
        <div role="dialog" aria-modal="true" aria-labelledby={titleId} className={boxClass}>
          {heading}
          {children}
        </div>
      )}
    </div>
  );
}
