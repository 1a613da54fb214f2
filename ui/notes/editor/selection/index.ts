import { BlockSelectionKit } from './blockSelection';
import { DragHandlesKit } from './dragHandles';

export { BlockSelectionMargins } from './blockSelection';

/** Selecting whole blocks from the margins and moving them by their handles. */
export const selectionPlugins = [BlockSelectionKit, DragHandlesKit];
