import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { placePopup, type Box, type Placement } from './placement';

/** A pop-up fixed on the screen next to `anchor`, placed by the first placement that fits. */
export function Popup({
  anchor,
  order,
  children,
  className,
  gap = 12,
}: {
  anchor: Box | null;
  order: Placement[];
  children: ReactNode;
  className?: string;
  gap?: number;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState<{ top: number; left: number } | null>(null);
  useLayoutEffect(() => {
    if (!anchor || !ref.current) return;
    const { width, height } = ref.current.getBoundingClientRect();
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    setPos(placePopup(anchor, { width, height }, viewport, order, gap));
  }, [anchor?.left, anchor?.top, anchor?.width, anchor?.height, order, gap, anchor]);
  if (!anchor) return null;
  return createPortal(
    <div
      ref={ref}
      className={className}
      style={{
        position: 'fixed',
        zIndex: 50,
        top: pos?.top ?? anchor.top,
        left: pos?.left ?? anchor.left,
        visibility: pos ? 'visible' : 'hidden',
      }}
      onMouseDown={(e) => {
        // Clicks in a pop-up keep the editor's selection, except in its own fields.
        if (!(e.target instanceof HTMLInputElement)) e.preventDefault();
      }}
    >
      {children}
    </div>,
    document.body,
  );
}

/** The screen rectangle of the DOM selection, or null when there is none. */
export function selectionBox(): Box | null {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return null;
  const rect = sel.getRangeAt(0).getBoundingClientRect?.();
  if (!rect) return null;
  return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
}
