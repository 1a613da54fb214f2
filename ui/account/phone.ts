/** A phone number is exactly eleven characters, each a digit 0-9. */
export function isValidPhone(phone: string): boolean {
  return /^[0-9]{11}$/.test(phone);
}
