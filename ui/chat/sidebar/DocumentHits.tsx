import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { openFoundDocument } from '../../notes/searchHitOperations';
import { hitTitle } from './documentHits';

/** The documents the last search found, under the conversations; a click opens one in the notes. */
export default function DocumentHits() {
  const dispatch = useAppDispatch();
  const hits = useAppSelector((s) => s.chat.documentHits);
  if (hits.length === 0) return null;
  return (
    <section className="mt-3" aria-label="找到的文档" data-testid="document-hits">
      <h3 className="py-1 text-xs font-semibold text-gray-500">文档</h3>
      <ul className="flex flex-col gap-0.5">
        {hits.map((hit) => (
          <li key={hit.view_id}>
            <button
              type="button"
              className="flex w-full items-center gap-2 rounded-lg px-2 py-2 text-left text-sm hover:bg-gray-100"
              title={`在笔记中打开「${hitTitle(hit)}」`}
              data-view-id={String(hit.view_id)}
              onClick={() => void dispatch(openFoundDocument(hit.view_id))}
            >
              <span className="shrink-0 rounded bg-purple-100 px-1 text-xs text-purple-600">
                文档
              </span>
              <span className="min-w-0 flex-1 truncate">{hitTitle(hit)}</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
