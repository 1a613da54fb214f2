import { describe, expect, it } from 'vitest';
import { embedFor } from './embeds';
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

  it('shows an X post as a link, fetching nothing', () => {
    expect(embedFor('https://x.com/a/status/123')).toMatchObject({ kind: 'link' });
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
