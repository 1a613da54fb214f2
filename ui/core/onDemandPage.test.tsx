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
  render(
    <Failure>
      <Suspense fallback={<p>loading</p>}>
        <Page name="ada" />
      </Suspense>
    </Failure>,
  );
}

describe('onDemandPage', () => {
  it('loads the code the first time the page is drawn, with the placeholder meanwhile', async () => {
    const load = vi.fn(() => Promise.resolve({ default: Greeting }));
    const page = onDemandPage(load);
    expect(load).not.toHaveBeenCalled();
    show(page.Page);
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(await screen.findByText('hello ada')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('a page asked for ahead of time is fetched then, once, and drawn from that fetch', async () => {
    const load = vi.fn(() => Promise.resolve({ default: Greeting }));
    const page = onDemandPage(load);
    page.preload();
    page.preload();
    expect(load).toHaveBeenCalledTimes(1);
    show(page.Page);
    expect(await screen.findByText('hello ada')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('a failed early fetch is tried again when the page is drawn', async () => {
    const load = vi
      .fn<() => Promise<{ default: typeof Greeting }>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue({ default: Greeting });
    const page = onDemandPage(load);
    page.preload();
    await vi.waitFor(() => expect(load).toHaveBeenCalledTimes(1));
    await Promise.resolve();
    show(page.Page);
    expect(await screen.findByText('hello ada')).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('a failed fetch while drawing reaches the error boundary', async () => {
    const page = onDemandPage<{ name: string }>(() => Promise.reject(new Error('offline')));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    show(page.Page);
    expect(await screen.findByText('offline')).toBeInTheDocument();
  });
});
