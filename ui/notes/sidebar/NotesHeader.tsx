import { avatarInitial, avatarSource } from '../../core/avatar';
import { PlusGlyph } from '../../core/frameGlyphs';
import { useAppSelector } from '../../core/hooks';
import ImportMarkdownButton from '../markdown/ImportMarkdownButton';

/** Whose notes these are, and the button that creates a document. */
export default function NotesHeader({ onCreate }: { onCreate: () => void }) {
  const user = useAppSelector((s): Record<string, unknown> | null => s.user.userInfo);
  const nickname = typeof user?.nickname === 'string' ? user.nickname : '';
  const source = avatarSource(user?.avatar);
  return (
    <div className="mb-4 flex items-center justify-between gap-2">
      <div className="flex min-w-0 items-center gap-2">
        {source ? (
          <img src={source} alt="你的头像" className="h-10 w-10 shrink-0 rounded-lg object-cover" />
        ) : (
          <div
            className="bg-primary-gradient flex h-10 w-10 shrink-0 items-center justify-center rounded-lg font-semibold text-white"
            data-testid="notes-avatar-initial"
          >
            {avatarInitial(nickname)}
          </div>
        )}
        <span className="truncate font-semibold text-gray-800">{`${nickname || '你'} 的笔记`}</span>
      </div>
      <ImportMarkdownButton />
      <button
        type="button"
        title="新建文档"
        aria-label="新建文档"
        className="shrink-0 rounded p-1 text-gray-500 hover:bg-gray-200"
        onClick={onCreate}
      >
        <PlusGlyph size={18} />
      </button>
    </div>
  );
}
