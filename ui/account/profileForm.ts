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
