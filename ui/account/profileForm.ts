import { avatarInitial } from '../core/avatar';
import type { UserRecord } from './storedUser';

/** What the profile page edits. */
export interface ProfileFormValues {
  name: string;
  email: string;
  avatar: string;
}

function textOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The form as a user record fills it: the display name is `nickname`, else `name`. */
export function profileFormFrom(record: UserRecord | null): ProfileFormValues {
  return {
    name: textOf(record?.nickname) || textOf(record?.name),
    email: textOf(record?.email),
    avatar: textOf(record?.avatar),
  };
}

/**
 * The fields a save must send, each compared with the record's own field (a missing one counts
 * as empty). The name compares with `nickname` alone, so a name shown from `name` is sent.
 */
export function changedProfileFields(
  record: UserRecord | null,
  values: ProfileFormValues,
): { nickname?: string; avatar?: string; email?: string } {
  const changed: { nickname?: string; avatar?: string; email?: string } = {};
  if (values.name !== textOf(record?.nickname)) changed.nickname = values.name;
  if (values.avatar !== textOf(record?.avatar)) changed.avatar = values.avatar;
  if (values.email !== textOf(record?.email)) changed.email = values.email;
  return changed;
}

const XML_ENTITIES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;' };

/**
 * The edit view's preview without an avatar: a grey 50 × 50 SVG with the record's initial
 * (from `nickname`, else `name`) in white, as an image data URL. It follows the stored record,
 * not the name being typed.
 */
export function placeholderAvatar(record: UserRecord | null): string {
  const initial = avatarInitial(textOf(record?.nickname) || textOf(record?.name));
  const text = initial.replace(/[&<>]/g, (c) => XML_ENTITIES[c]);
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" width="50" height="50" viewBox="0 0 50 50">' +
    '<rect width="50" height="50" fill="#cccccc"/>' +
    '<text x="50%" y="50%" fill="#ffffff" font-size="24" font-family="sans-serif" ' +
    `text-anchor="middle" dominant-baseline="central">${text}</text></svg>`;
  return `data:image/svg+xml;charset=UTF-8,${encodeURIComponent(svg)}`;
}
