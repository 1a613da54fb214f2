/**
 * Where the message area scrolls after its messages change: the last message's beginning
 * 40 px below the top edge when it is long, the bottom when it is short; within the range.
 */
export function scrollTarget(
  scrollHeight: number,
  clientHeight: number,
  lastMessageHeight: number,
): number {
  const wanted = scrollHeight - lastMessageHeight - 40;
  return Math.max(0, Math.min(wanted, scrollHeight - clientHeight));
}
