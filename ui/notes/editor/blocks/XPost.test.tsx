import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { XPost } from './XPost';

const SRC = 'https://platform.twitter.com/embed/Tweet.html?id=42&dnt=true';
const resize = (height: number) => ({
  'twttr.embed': { method: 'twttr.private.resize', params: [{ height, width: 550 }] },
});

function post(data: unknown, { origin = 'https://platform.twitter.com', fromFrame = true } = {}) {
  const frame = document.querySelector('iframe')!;
  act(() => {
    window.dispatchEvent(
      new MessageEvent('message', {
        data,
        origin,
        source: fromFrame ? frame.contentWindow : window,
      }),
    );
  });
}

const frameHeight = () => document.querySelector('iframe')!.style.height;

describe('an X post frame', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('is the embed page in a sandbox, growing to the height the page reports', () => {
    render(<XPost src={SRC} id="42" />);
    const frame = document.querySelector('iframe')!;
    expect(frame.getAttribute('src')).toBe(SRC);
    expect(frame.getAttribute('sandbox')).toBe(
      'allow-scripts allow-same-origin allow-popups allow-popups-to-escape-sandbox',
    );
    expect(frameHeight()).toBe('200px');
    post(resize(480.2));
    expect(frameHeight()).toBe('481px');
  });

  it.each([
    ['another origin', { origin: 'https://evil.example' }],
    ['another window', { fromFrame: false }],
  ])('ignores a report from %s', (_name, from) => {
    render(<XPost src={SRC} id="42" />);
    post(resize(900), from);
    expect(frameHeight()).toBe('200px');
  });

  it('says the post is missing when the page draws nothing', () => {
    render(<XPost src={SRC} id="42" />);
    post(resize(0));
    expect(screen.getByText('Tweet not found')).toBeTruthy();
    expect(screen.getByText('The embedded tweet could not be found…')).toBeTruthy();
    expect(document.querySelector('iframe')!.hidden).toBe(true);
  });

  it('says the post is missing when the page never reports, but not once it has', () => {
    const { unmount } = render(<XPost src={SRC} id="42" />);
    act(() => {
      vi.advanceTimersByTime(15_000);
    });
    expect(screen.getByText('Tweet not found')).toBeTruthy();
    unmount();

    render(<XPost src={SRC} id="42" />);
    post(resize(300));
    act(() => {
      vi.advanceTimersByTime(60_000);
    });
    expect(screen.queryByText('Tweet not found')).toBeNull();
    expect(frameHeight()).toBe('300px');
  });
});
