import type { ReactNode } from 'react';

/** One entry of a row's pop-up menu (rename, favourite, delete) in the chat and notes sidebars. */
export default function MenuEntry({
  icon,
  danger = false,
  onClick,
  children,
}: {
  icon: ReactNode;
  danger?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      className={`flex w-full items-center gap-2 whitespace-nowrap px-3 py-1.5 text-left text-sm hover:bg-gray-100 ${
        danger ? 'text-red-600' : 'text-gray-700'
      }`}
      onClick={onClick}
    >
      {icon}
      {children}
    </button>
  );
}
