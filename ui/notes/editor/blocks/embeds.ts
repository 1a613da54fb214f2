export type Embed =
  | { kind: 'frame'; provider: string; src: string; ratio: string }
  | { kind: 'post'; provider: 'twitter'; id: string; src: string };

/**
 * Every origin whose pages the media embeds below load in frames. The content policy's frame-src
 * and the host's sub-frame rule are built from this list, so it must name exactly the origins of
 * the `src` addresses `embedFor` returns.
 */
export const EMBED_FRAME_ORIGINS = [
  'https://www.youtube.com',
  'https://player.vimeo.com',
  'https://player.youku.com',
  'https://www.dailymotion.com',
  'https://coub.com',
  'https://platform.twitter.com',
] as const;

const httpUrl = (url: unknown): URL | null => {
  if (typeof url !== 'string') return null;
  try {
    const u = new URL(url.trim());
    return u.protocol === 'http:' || u.protocol === 'https:' ? u : null;
  } catch {
    return null;
  }
};

/**
 * How an embed address is shown: an inline frame of the provider's own player for YouTube, Vimeo,
 * Youku, Dailymotion and Coub; posts of X in a frame of X's own embed page (its script runs
 * there, never in our page); nothing for other addresses or schemes.
 */
export function embedFor(url: unknown): Embed | null {
  const u = httpUrl(url);
  if (!u) return null;
  const host = u.hostname.replace(/^www\.|^m\./, '');
  const path = u.pathname;
  let m: RegExpMatchArray | null;
  if (host === 'youtu.be' && (m = path.match(/^\/([\w-]{6,})/))) {
    return {
      kind: 'frame',
      provider: 'youtube',
      src: `https://www.youtube.com/embed/${m[1]}`,
      ratio: '16 / 9',
    };
  }
  if (host === 'youtube.com' || host === 'youtube-nocookie.com') {
    const id = u.searchParams.get('v') ?? path.match(/^\/(?:embed|shorts|v)\/([\w-]{6,})/)?.[1];
    if (id)
      return {
        kind: 'frame',
        provider: 'youtube',
        src: `https://www.youtube.com/embed/${id}`,
        ratio: '16 / 9',
      };
  }
  if ((host === 'vimeo.com' || host === 'player.vimeo.com') && (m = path.match(/(\d{5,})/))) {
    return {
      kind: 'frame',
      provider: 'vimeo',
      src: `https://player.vimeo.com/video/${m[1]}`,
      ratio: '16 / 9',
    };
  }
  if (
    host.endsWith('youku.com') &&
    (m = path.match(/id_([\w=]+?)(?:\.html|$)/) ?? path.match(/embed\/([\w=]+)/))
  ) {
    return {
      kind: 'frame',
      provider: 'youku',
      src: `https://player.youku.com/embed/${m[1]}`,
      ratio: '16 / 9',
    };
  }
  if (
    (host === 'dailymotion.com' || host === 'dai.ly') &&
    (m = path.match(host === 'dai.ly' ? /^\/([a-z0-9]{5,})/i : /\/video\/([a-z0-9]{5,})/i))
  ) {
    return {
      kind: 'frame',
      provider: 'dailymotion',
      src: `https://www.dailymotion.com/embed/video/${m[1]}`,
      ratio: '16 / 9',
    };
  }
  if (host === 'coub.com' && (m = path.match(/\/(?:view|embed)\/(\w+)/))) {
    return {
      kind: 'frame',
      provider: 'coub',
      src: `https://coub.com/embed/${m[1]}`,
      ratio: '1 / 1',
    };
  }
  if (
    (host === 'twitter.com' || host === 'x.com' || host === 'mobile.twitter.com') &&
    (m = path.match(/^\/(?:\w+\/|i\/web\/)?status(?:es)?\/(\d{1,20})(?:\/|$)/))
  ) {
    // dnt: the embed page is asked not to use the view for personalisation.
    return {
      kind: 'post',
      provider: 'twitter',
      id: m[1],
      src: `https://platform.twitter.com/embed/Tweet.html?id=${m[1]}&dnt=true`,
    };
  }
  return null;
}
