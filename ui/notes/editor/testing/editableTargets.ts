import { onTestFinished } from 'vitest';

/**
 * Makes `isContentEditable` answer as browsers do for the rest of the test: the editor takes
 * keys and focus events only from editable targets, and jsdom does not compute that.
 */
export function computeEditableTargets(): void {
  const own = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'isContentEditable');
  Object.defineProperty(HTMLElement.prototype, 'isContentEditable', {
    configurable: true,
    get(this: HTMLElement) {
      return this.closest('[contenteditable]')?.getAttribute('contenteditable') === 'true';
    },
  });
  onTestFinished(() => {
    if (own) Object.defineProperty(HTMLElement.prototype, 'isContentEditable', own);
    else delete (HTMLElement.prototype as { isContentEditable?: boolean }).isContentEditable;
  });
}
