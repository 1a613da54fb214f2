import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Composer from './Composer';

const LINE = 24;
const PADDING = 4;

function renderComposer() {
  render(
    <Composer
      onSend={() => true}
      onCancel={vi.fn()}
      onSearch={vi.fn()}
      onSearchModeOff={vi.fn()}
      busy={false}
      attachments={[]}
      setAttachments={vi.fn()}
      notes={[]}
      setNotes={vi.fn()}
      modelName="gpt-4o-mini"
      modelType="openai"
      modelTypes={[]}
      onOpenModelPicker={vi.fn()}
    />,
  );
  return screen.getByPlaceholderText<HTMLTextAreaElement>('请输入您的消息，按 Enter 发送');
}

let style: HTMLStyleElement | undefined;
afterEach(() => {
  style?.remove();
  vi.restoreAllMocks();
});

describe('composer text area', () => {
  it.each([
    { lines: 1, rows: 1 },
    { lines: 3, rows: 3 },
    { lines: 5, rows: 5 },
    { lines: 6, rows: 5 },
    { lines: 12, rows: 5 },
  ])('$lines lines of text show $rows whole rows', ({ lines, rows }) => {
    // The sizes the browser would lay out: 24 px rows, 4 px padding above and below.
    style = document.createElement('style');
    style.textContent = `textarea { line-height: ${LINE}px; padding-top: ${PADDING}px; padding-bottom: ${PADDING}px; border-width: 0; }`;
    document.head.append(style);
    vi.spyOn(HTMLTextAreaElement.prototype, 'scrollHeight', 'get').mockImplementation(function (
      this: HTMLTextAreaElement,
    ) {
      return this.value.split('\n').length * LINE + 2 * PADDING;
    });
    const area = renderComposer();
    fireEvent.change(area, { target: { value: Array(lines).fill('行').join('\n') } });
    const height = parseFloat(area.style.height);
    expect((height - 2 * PADDING) / LINE).toBe(rows);
  });
});
