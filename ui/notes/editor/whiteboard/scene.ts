/** What the drawing component is opened with, from a stored whiteboard's `data`. */
export interface WhiteboardScene {
  elements: Record<string, unknown>[];
  appState: Record<string, unknown>;
  scrollToContent: true;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * View state fields that only make sense in the session that saved them: who else was drawing
 * (stored as a plain object, while the component needs a Map), what was selected or being edited,
 * open dialogs and menus. The rest (background, grid, zoom, theme…) is kept.
 */
const SESSION_FIELDS = [
  'collaborators',
  'selectedElementIds',
  'selectedGroupIds',
  'editingElement',
  'editingTextElement',
  'editingGroupId',
  'newElement',
  'resizingElement',
  'multiElement',
  'selectionElement',
  'openDialog',
  'openMenu',
  'openPopup',
  'openSidebar',
  'contextMenu',
  'activeEmbeddable',
  'viewModeEnabled',
  'zenModeEnabled',
  'width',
  'height',
  'offsetLeft',
  'offsetTop',
];

/**
 * Reads a stored whiteboard's `data` (`elements` and the view `state`, in the drawing
 * component's own form) into the scene it opens with, scrolled to fit its content. Anything that
 * is not a drawing element (no `type`) is dropped so one damaged entry cannot stop the rest from
 * being drawn; a missing or damaged `data` gives an empty board.
 */
export function whiteboardScene(data: unknown): WhiteboardScene {
  const stored = isRecord(data) ? data : {};
  const elements = Array.isArray(stored.elements)
    ? stored.elements.filter(
        (e): e is Record<string, unknown> => isRecord(e) && typeof e.type === 'string',
      )
    : [];
  const appState: Record<string, unknown> = isRecord(stored.state) ? { ...stored.state } : {};
  for (const field of SESSION_FIELDS) delete appState[field];
  return { elements, appState, scrollToContent: true };
}
