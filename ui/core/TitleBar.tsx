import type { MouseEvent, ReactNode } from 'react';
import { CloseGlyph, MaximizeGlyph, MinimizeGlyph, RestoreGlyph } from './frameGlyphs';
import { hasHost } from './host';
import TabBar from './TabBar';
import type { WindowControlHandlers } from './windowControls';

interface TitleBarProps extends WindowControlHandlers {
  isMaximized: boolean;
}

function WindowButton(props: {
  id: string;
  label: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      id={props.id}
      aria-label={props.label}
      onClick={props.onClick}
      className="flex h-[30px] w-[30px] cursor-pointer items-center justify-center rounded text-gray-500 hover:bg-[#e0e0e0]"
    >
      {props.children}
    </button>
  );
}

// A double click on a window button is two clicks of that button already.
const keepDoubleClick = (event: MouseEvent) => event.stopPropagation();

/**
 * The window's own title bar: the tab bar and the three window buttons. It is a drag region for
 * the host; the host leaves its double click to the handler here, so one double click toggles
 * the window once. In a plain browser (the standalone service's interface) there is no window
 * to control: the buttons are left out and a double click does nothing.
 */
export default function TitleBar({ isMaximized, minimize, maximize, close }: TitleBarProps) {
  const withHost = hasHost();
  return (
    <div
      className="titlebar flex items-center gap-2"
      data-testid="titlebar"
      data-tessaro-drag-region=""
      data-tessaro-titlebar=""
      onDoubleClick={withHost ? () => void maximize() : undefined}
    >
      <TabBar />
      {withHost && (
        <div className="flex shrink-0 items-center gap-2" onDoubleClick={keepDoubleClick}>
          <WindowButton id="titlebar-minimize" label="最小化" onClick={() => void minimize()}>
            <MinimizeGlyph />
          </WindowButton>
          <WindowButton
            id="titlebar-maximize"
            label={isMaximized ? '还原' : '最大化'}
            onClick={() => void maximize()}
          >
            {isMaximized ? <RestoreGlyph /> : <MaximizeGlyph />}
          </WindowButton>
          <WindowButton id="titlebar-close" label="关闭" onClick={() => void close()}>
            <CloseGlyph />
          </WindowButton>
        </div>
      )}
    </div>
  );
}
