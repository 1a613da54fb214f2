/** The signed-in user's record: the login reply plus client fields and profile fields. */
export interface UserRecord {
  token?: string;
  userid?: string | number;
  Phone?: string;
  deviceid?: string;
  nickname?: string;
  name?: string;
  email?: string;
  avatar?: string;
  [field: string]: unknown;
}

/**
 * The record under local storage key `userInfo`: null when absent; throws when the text is not
 * JSON of an object, so a damaged record never counts as a sign-in.
 */
export function readStoredUser(): UserRecord | null {
  const text = localStorage.getItem('userInfo');
  if (text === null) return null;
  const parsed: unknown = JSON.parse(text);
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new Error('userInfo is not a user record');
  }
  return parsed as UserRecord;
}

/** True when local storage holds a readable user record. */
export function hasStoredUser(): boolean {
  try {
    return readStoredUser() !== null;
  } catch {
    return false;
  }
}
