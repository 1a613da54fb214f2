import { render, screen } from '@testing-library/react';
import { Component, Suspense, type ComponentType, type ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { onDemandPage } from './onDemandPage';

function Greeting({ name }: { name: string }) {
  return <p>hello {name}</p>;
}

class Failure extends Component<{ children: ReactNode }, { error: string | null }> {
  state = { error: null };
  static getDerivedStateFromError(error: Error) {
    return { error: error.message };
  }
  render() {
    return this.state.error ?? this.props.children;
  }
}

function show(Page: ComponentType<{ name: string }>) {
  const placeholderDrawn = vi.fn();
  function Placeholder() {
    placeholderDrawn();
    return <p>loading</p>;
  }
  render(
    <Failure>
      <Suspense fallback={<Placeholder />}>
        <Page name="ada" />
      </Suspense>
    </Failure>,
  );
  return placeholderDrawn;
}

describe('onDemandPage', () => {
  it('loads the code the first time the page is drawn, with the placeholder meanwhile', async () => {
    const load = vi.fn(() => Promise.resolve({ default: Greeting }));
    const page = onDemandPage(load);
    expect(load).not.toHaveBeenCalled();
    const placeholderDrawn = show(page.Page);
    expect(await screen.findByText('hello ada')).toBeInTheDocument();
    expect(placeholderDrawn).toHaveBeenCalled();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('a page loaded ahead of time is drawn at once, and its code is fetched once', async () => {
    const load = vi.fn(() => Promise.resolve({ default: Greeting }));
    const page = onDemandPage(load);
    page.preload();
    page.preload();
    await Promise.resolve();
    const placeholderDrawn = show(page.Page);
    expect(screen.getByText('hello ada')).toBeInTheDocument();
    expect(placeholderDrawn).not.toHaveBeenCalled();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('a failed fetch reaches the error boundary, and is tried again when asked for next', async () => {
    const load = vi
      .fn<() => Promise<{ default: typeof Greeting }>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue({ default: Greeting });
    const page = onDemandPage(load);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    show(page.Page);
    expect(await screen.findByText('offline')).toBeInTheDocument();

    page.preload();
    await vi.waitFor(() => expect(load).toHaveBeenCalledTimes(2));
    await Promise.resolve();
    show(page.Page);
    expect(await screen.findByText('hello ada')).toBeInTheDocument();
  });
});
