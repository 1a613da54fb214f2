import { DocumentGlyph } from '../core/frameGlyphs';

/** A document tab's icon. */
export default function NoteTabIcon() {
  return <DocumentGlyph size={16} className="mx-1 shrink-0 text-gray-500" />;
}
