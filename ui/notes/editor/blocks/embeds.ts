export type Embed =
  | { kind: 'frame'; provider: string; src: string; ratio: string }
  | { kind: 'link'; provider: string; src: string };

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
 * Youku, Dailymotion and Coub; posts of X as a link to the post (nothing is fetched from the
 * provider until the user follows it); nothing for other addresses or schemes.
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
  if ((host === 'twitter.com' || host === 'x.com') && /\/status\/\d+/.test(path)) {
    return { kind: 'link', provider: 'twitter', src: u.toString() };
  }
  return null;
}
