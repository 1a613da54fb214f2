// Whether an editor's AI menu has a request under way. The menu sets it; the suggestion text
// reads it, because no suggestion is asked for while the menu's answer is being written.

const busyEditors = new WeakSet<object>();

export function setAssistantBusy(editor: object, busy: boolean): void {
  if (busy) busyEditors.add(editor);
  else busyEditors.delete(editor);
}

export function isAssistantBusy(editor: object): boolean {
  return busyEditors.has(editor);
}
