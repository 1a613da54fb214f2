import { Component, lazy, Suspense, type ReactNode } from 'react';
import { createPlatePlugin, PlateElement, type PlateElementProps } from 'platejs/react';
import { KEYS } from 'platejs';
import { WHITEBOARD_ASSET_PATH } from './assetPaths';

declare global {
  interface Window {
    EXCALIDRAW_ASSET_PATH?: string | string[];
  }
}

/**
 * The drawing component is fetched only now, as its own chunk; before that it is told to take
 * its fonts from the interface's own files.
 */
const WhiteboardCanvas = lazy(() => {
  window.EXCALIDRAW_ASSET_PATH = new URL(`${WHITEBOARD_ASSET_PATH}/`, window.location.href).href;
  return import('./WhiteboardCanvas');
});

/** A drawing that cannot be shown (damaged data, chunk not loaded) must not take the page down. */
class WhiteboardBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    return this.state.failed ? (
      <div className="nb-whiteboard-failed">This whiteboard could not be shown.</div>
    ) : (
      this.props.children
    );
  }
}

function WhiteboardElement(props: PlateElementProps) {
  const dark = document.documentElement.classList.contains('dark');
  return (
    <PlateElement {...props} className="nb-whiteboard-block">
      <div contentEditable={false} className="nb-whiteboard" data-testid="whiteboard">
        <WhiteboardBoundary>
          <Suspense fallback={null}>
            <WhiteboardCanvas data={props.element.data} dark={dark} />
          </Suspense>
        </WhiteboardBoundary>
      </div>
      {props.children}
    </PlateElement>
  );
}

/** The "excalidraw" block: a stored drawing shown in a 600 px box; no command creates one. */
export const WhiteboardPlugin = createPlatePlugin({
  key: KEYS.excalidraw,
  node: { isElement: true, isVoid: true, component: WhiteboardElement },
});
