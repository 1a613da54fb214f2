import { describe, expect, it } from 'vitest';
import { EMBED_FRAME_ORIGINS, embedFor } from './embeds';
import { safeImageUrl } from './media';

describe('embedded media addresses', () => {
  it.each([
    ['https://www.youtube.com/watch?v=dQw4w9WgXcQ', 'https://www.youtube.com/embed/dQw4w9WgXcQ'],
    ['https://youtu.be/dQw4w9WgXcQ', 'https://www.youtube.com/embed/dQw4w9WgXcQ'],
    ['https://vimeo.com/76979871', 'https://player.vimeo.com/video/76979871'],
    [
      'https://v.youku.com/v_show/id_XNTk2NjY0ODQ0.html',
      'https://player.youku.com/embed/XNTk2NjY0ODQ0',
    ],
    [
      'https://www.dailymotion.com/video/x7tgad0',
      'https://www.dailymotion.com/embed/video/x7tgad0',
    ],
    ['https://coub.com/view/1ab2cd', 'https://coub.com/embed/1ab2cd'],
  ])('%s plays in the provider frame %s', (url, src) => {
    expect(embedFor(url)).toMatchObject({ kind: 'frame', src });
  });

  it.each([
    ['https://x.com/a/status/123', '123'],
    ['https://twitter.com/someone/status/1460323737035677698?s=20', '1460323737035677698'],
    ['https://mobile.twitter.com/a/status/42/photo/1', '42'],
    ['https://x.com/i/web/status/77', '77'],
  ])('shows the X post %s in the frame of X embed page', (url, id) => {
    expect(embedFor(url)).toEqual({
      kind: 'post',
      provider: 'twitter',
      id,
      src: `https://platform.twitter.com/embed/Tweet.html?id=${id}&dnt=true`,
    });
  });

  it.each([
    'https://x.com/a',
    'https://x.com/a/status/',
    'https://x.com/a/status/12ab',
    'https://evil.com/x.com/a/status/1',
  ])('%s is not a post', (url) => expect(embedFor(url)).toBeNull());

  it('names the origin of every frame it embeds', () => {
    const urls = [
      'https://youtu.be/dQw4w9WgXcQ',
      'https://vimeo.com/76979871',
      'https://v.youku.com/v_show/id_XNTk2NjY0ODQ0.html',
      'https://dai.ly/x7tgad0',
      'https://coub.com/view/1ab2cd',
      'https://x.com/a/status/1',
    ];
    const origins = urls.map((url) => new URL(embedFor(url)!.src).origin);
    expect([...EMBED_FRAME_ORIGINS].sort()).toEqual([...new Set(origins)].sort());
  });

  it.each([
    'javascript:alert(1)',
    'data:text/html,x',
    'ftp://youtube.com/watch?v=dQw4w9WgXcQ',
    'https://example.org/video',
    '',
    undefined,
  ])('%j embeds nothing', (url) => {
    expect(embedFor(url)).toBeNull();
  });

  it.each([
    ['https://a.org/x.png', true],
    ['data:image/png;base64,AAAA', true],
    ['javascript:alert(1)', false],
    ['data:text/html,x', false],
    ['file:///x.png', false],
  ])('image source %s is shown: %s', (url, shown) => {
    expect(!!safeImageUrl(url)).toBe(shown);
  });
});
