import { Excalidraw } from '@excalidraw/excalidraw';
import '@excalidraw/excalidraw/index.css';
import { useMemo } from 'react';
import { whiteboardScene } from './scene';

// This module and the drawing component are one chunk of their own, loaded the first time a
// document with a whiteboard is shown.

/** Nothing inside a drawing may open a frame onto another site. */
const noEmbeds = () => false;

/**
 * The drawing of a stored whiteboard, read-only: it can be panned and zoomed, but nothing done
 * in it is written back into the document.
 */
export default function WhiteboardCanvas({ data, dark }: { data: unknown; dark: boolean }) {
  const initialData = useMemo(() => whiteboardScene(data), [data]);
  return (
    <Excalidraw
      initialData={initialData as never}
      viewModeEnabled
      autoFocus={false}
      detectScroll={false}
      handleKeyboardGlobally={false}
      validateEmbeddable={noEmbeds}
      theme={dark ? 'dark' : 'light'}
      UIOptions={{ canvasActions: { loadScene: false, saveToActiveFile: false, export: false } }}
    />
  );
}
