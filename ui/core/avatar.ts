// How an avatar value becomes a picture, shared by the profile page and the sidebar headers.

const DATA_IMAGE = 'data:image/';
const BARE_JPEG_PREFIX = 'data:image/jpeg;base64,';

/**
 * The image source of a stored avatar: a complete image data URL is used as it stands, any
 * other non-empty value is bare base64 JPEG data. Null means "draw the initial instead".
 */
export function avatarSource(avatar: unknown): string | null {
  if (typeof avatar !== 'string' || avatar === '') return null;
  return avatar.startsWith(DATA_IMAGE) ? avatar : BARE_JPEG_PREFIX + avatar;
}

/** The first character of the display name in upper case, or "U" without a name. */
export function avatarInitial(name: unknown): string {
  if (typeof name !== 'string' || name === '') return 'U';
  // Whole code points, so a name starting with an emoji or a rare CJK character stays intact.
  const first = Array.from(name)[0];
  return first.toUpperCase();
}

function escapeXml(text: string): string {
  return text.replace(/[<>&"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/**
 * A square on the primary gradient with the initial of `name`, as an SVG data URL, for places
 * that need an image source even when the user has no avatar.
 */
export function initialAvatarSvg(name: unknown, size = 64): string {
  const letter = escapeXml(avatarInitial(name));
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${size}" height="${size}" viewBox="0 0 64 64">` +
    '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0">' +
    '<stop offset="0" stop-color="#3b82f6"/><stop offset="1" stop-color="#a855f7"/>' +
    '</linearGradient></defs>' +
    '<rect width="64" height="64" rx="12" fill="url(#g)"/>' +
    '<text x="32" y="42" text-anchor="middle" font-family="Inter, sans-serif" font-size="28" ' +
    `font-weight="600" fill="#fff">${letter}</text></svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

/** The source to draw for a user: the avatar by the rule above, else the initial placeholder. */
export function userPictureSource(avatar: unknown, name: unknown): string {
  return avatarSource(avatar) ?? initialAvatarSvg(name);
}
