import { useRef, useState, type ReactNode } from 'react';
import { Caption, CaptionTextarea } from '@platejs/caption/react';
import { ResizeHandle } from '@platejs/resizable';
import {
  PlateElement,
  type PlateElementProps,
  useEditorSelector,
  useFocused,
  useReadOnly,
  useSelected,
} from 'platejs/react';
import { MediaBar } from './mediaBar';
import { resizedWidth, widthLimits, type MediaKind } from './mediaSize';

type Align = 'left' | 'center' | 'right';

/**
 * The frame of an image or an embed: centred unless aligned, resized by handles on its left and
 * right (the width is stored in px when the drag ends), a caption field below, and the bar of
 * link, caption, alignment and deletion while it is selected.
 */
export function MediaFigure({
  props,
  kind,
  children,
}: {
  props: PlateElementProps;
  kind: MediaKind;
  children: ReactNode;
}) {
  const { editor, element } = props;
  const selected = useSelected();
  const focused = useFocused();
  const readOnly = useReadOnly();
  const collapsed = useEditorSelector((e) => !!e.selection && e.api.isCollapsed(), []);
  const figureRef = useRef<HTMLElement>(null);
  const [live, setLive] = useState<number | null>(null);
  const align: Align =
    element.align === 'left' || element.align === 'right' ? element.align : 'center';
  const width = live ?? (element.width as number | undefined);

  const onResize = ({
    delta,
    direction,
    finished,
    initialSize,
  }: {
    delta: number;
    direction: string;
    finished: boolean;
    initialSize: number;
  }) => {
    const page = figureRef.current?.parentElement?.clientWidth ?? initialSize;
    const next = resizedWidth({
      initial: initialSize,
      delta,
      side: direction === 'left' ? 'left' : 'right',
      align,
      limits: widthLimits(kind, page),
    });
    if (!finished) {
      setLive(next);
      return;
    }
    setLive(null);
    const path = editor.api.findPath(element);
    if (path && next !== element.width) editor.tf.setNodes({ width: next }, { at: path });
  };

  const active = selected && focused && !readOnly;
  return (
    <PlateElement {...props} className="nb-figure">
      <figure
        ref={figureRef}
        contentEditable={false}
        className={active ? 'nb-void-selected' : undefined}
        style={{
          width,
          maxWidth: '100%',
          marginLeft: align === 'left' ? 0 : 'auto',
          marginRight: align === 'right' ? 0 : 'auto',
        }}
      >
        {children}
        {!readOnly && (
          <>
            <ResizeHandle
              className="nb-resize-handle nb-resize-left"
              options={{ direction: 'left', onResize }}
            />
            <ResizeHandle
              className="nb-resize-handle nb-resize-right"
              options={{ direction: 'right', onResize }}
            />
          </>
        )}
        <Caption className="nb-caption">
          <CaptionTextarea className="nb-caption-input" placeholder="Write a caption..." />
        </Caption>
      </figure>
      {active && collapsed && figureRef.current && (
        <MediaBar element={element} anchor={figureRef.current} />
      )}
      {props.children}
    </PlateElement>
  );
}
