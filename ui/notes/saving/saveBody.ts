import type { ViewId } from '../noteTypes';

/** Turns one value into JSON text, as `JSON.stringify` does (undefined for nothing to write). */
export type Serialise = (value: unknown) => string | undefined;

/** The request body of a save: `{"view_id":…,"view_content":…}` for one document's value. */
export type SaveBodyWriter = (view_id: ViewId, value: unknown) => string;

/**
 * Writes save bodies byte for byte as `JSON.stringify({ view_id, view_content: value })`, but
 * keeps the JSON text of each top-level block of the content by the block's identity: a save
 * after typing re-serialises the block that changed and joins the rest, instead of turning the
 * whole document (pictures included) into text again.
 *
 * Only frozen blocks are kept: the editor's blocks are frozen once they are in the store, so a
 * block seen again is the same text; a caller's unfrozen object may still change under us.
 */
export function createSaveBodyWriter(serialise: Serialise = JSON.stringify): SaveBodyWriter {
  const texts = new WeakMap<object, string>();

  const blockText = (block: unknown): string => {
    const cacheable = typeof block === 'object' && block !== null && Object.isFrozen(block);
    if (cacheable) {
      const known = texts.get(block);
      if (known !== undefined) return known;
    }
    // An array writes what has no JSON form (undefined, a function) as null.
    const text = serialise(block) ?? 'null';
    if (cacheable) texts.set(block, text);
    return text;
  };

  const contentText = (value: unknown): string | undefined => {
    // Anything with a toJSON of its own is left to the serialiser whole.
    if (!Array.isArray(value) || 'toJSON' in value) return serialise(value);
    const pieces: string[] = new Array<string>(value.length);
    for (let i = 0; i < value.length; i++) pieces[i] = blockText(value[i]);
    return `[${pieces.join(',')}]`;
  };

  return (view_id, value) => {
    const content = contentText(value);
    if (content === undefined) return serialise({ view_id }) ?? '{}';
    // The envelope with a stand-in content: it is the last member, so the text ends in `0}`.
    const envelope = serialise({ view_id, view_content: 0 }) ?? '';
    return `${envelope.slice(0, -2)}${content}}`;
  };
}
