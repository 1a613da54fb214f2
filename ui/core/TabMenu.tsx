import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { useAppDispatch } from './hooks';
import { closeAllTabs, closeLeftTabs, closeOtherTabs, closeRightTabs, type TabId } from './uiSlice';

export interface TabMenuPlace {
  id: TabId;
  x: number;
  y: number;
}

const ENTRIES = [
  { label: '关闭所有', action: () => closeAllTabs() },
  { label: '关闭左侧标签页', action: (id: TabId) => closeLeftTabs(id) },
  { label: '关闭右侧标签页', action: (id: TabId) => closeRightTabs(id) },
  { label: '关闭其他', action: (id: TabId) => closeOtherTabs(id) },
];

/** The right-click menu of one tab; a press outside it or a choice closes it. */
export default function TabMenu({ place, onClose }: { place: TabMenuPlace; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const pressed = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    document.addEventListener('mousedown', pressed);
    return () => document.removeEventListener('mousedown', pressed);
  }, [onClose]);

  // In the body, so the tab bar's clipping and the title bar's double click stay out of it.
  return createPortal(
    <div
      ref={menu}
      role="menu"
      className="fixed z-50 min-w-32 rounded-md border border-gray-300 bg-white py-1 text-sm shadow-lg"
      style={{ left: place.x, top: place.y }}
    >
      {ENTRIES.map((entry) => (
        <button
          key={entry.label}
          type="button"
          role="menuitem"
          className="block w-full px-3 py-1.5 text-left text-gray-700 hover:bg-gray-100"
          onClick={() => {
            dispatch(entry.action(place.id));
            onClose();
          }}
        >
          {entry.label}
        </button>
      ))}
    </div>,
    document.body,
  );
}
