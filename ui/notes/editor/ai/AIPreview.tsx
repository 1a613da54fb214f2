import { useEffect } from 'react';
import type { SlateEditor } from 'platejs';
import { Plate, PlateContent, usePlateEditor } from 'platejs/react';
import { editorOptions } from '../plugins';
import { answerBlocks } from './answerContent';

/** The answer so far, read as Markdown, in a read-only editor that follows it as it grows. */
export function AIPreview({ source, markdown }: { source: SlateEditor; markdown: string }) {
  const preview = usePlateEditor({ ...editorOptions, id: 'ai-preview', readOnly: true, value: [] });
  useEffect(() => {
    const blocks = answerBlocks(source, markdown);
    preview.tf.setValue(blocks.length > 0 ? blocks : [{ type: 'p', children: [{ text: '' }] }]);
  }, [preview, source, markdown]);
  return (
    <div className="nb-ai-preview" aria-label="AI answer" role="region">
      <Plate editor={preview} readOnly>
        <PlateContent className="nb-ai-preview-content" readOnly />
      </Plate>
    </div>
  );
}
