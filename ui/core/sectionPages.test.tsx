import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { loadSectionPage, registerSectionPage, SectionPage } from './sectionPages';

/** A loader whose module arrives (or fails) when the test says so. */
function deferredPage(text: string) {
  const settle: { resolve?: () => void; reject?: (error: Error) => void } = {};
  const load = vi.fn(
    () =>
      new Promise<{ default: () => React.JSX.Element }>((resolve, reject) => {
        settle.resolve = () => resolve({ default: () => <p>{text}</p> });
        settle.reject = reject;
      }),
  );
  return { load, settle };
}

describe('section pages fetched on first show', () => {
  it('shows the loading text until the page arrives, then the page; fetched once', async () => {
    const { load, settle } = deferredPage('对话页');
    registerSectionPage('ai', load);
    const { rerender } = render(<SectionPage section="ai" />);
    expect(screen.getByText('加载中...')).toBeInTheDocument();
    await act(async () => settle.resolve!());
    expect(screen.getByText('对话页')).toBeInTheDocument();
    rerender(<SectionPage section="ai" />);
    expect(await loadSectionPage('ai')).toBeDefined();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('a failed fetch offers a retry that fetches again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const first = deferredPage('笔记页');
    registerSectionPage('notes', first.load);
    render(<SectionPage section="notes" />);
    await act(async () => first.settle.reject!(new Error('offline')));
    expect(screen.getByText('页面加载失败')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(screen.getByText('加载中...')).toBeInTheDocument();
    expect(first.load).toHaveBeenCalledTimes(2);
    await act(async () => first.settle.resolve!());
    expect(screen.getByText('笔记页')).toBeInTheDocument();
  });

  it('a page that arrives after the user moved on is not shown in the other section', async () => {
    const slow = deferredPage('设置页');
    const fast = deferredPage('另一个对话页');
    registerSectionPage('settings', slow.load);
    registerSectionPage('ai', fast.load);
    const { rerender } = render(<SectionPage section="settings" />);
    rerender(<SectionPage section="ai" />);
    await act(async () => slow.settle.resolve!());
    expect(screen.queryByText('设置页')).toBeNull();
    expect(screen.getByText('加载中...')).toBeInTheDocument();
    await act(async () => fast.settle.resolve!());
    expect(screen.getByText('另一个对话页')).toBeInTheDocument();
  });
});
