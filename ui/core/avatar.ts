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
