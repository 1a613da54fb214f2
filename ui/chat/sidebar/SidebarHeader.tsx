import { avatarInitial, avatarSource } from '../../core/avatar';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { toggleSidebar } from '../../core/uiSlice';
import { handleCreateChat } from '../chatOperations';
import { PlusGlyph, SidebarGlyph } from '../../core/frameGlyphs';

/** Who is signed in, and the collapse and new-conversation buttons. */
export default function SidebarHeader() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((s): Record<string, unknown> | null => s.user.userInfo);
  const nickname = typeof user?.nickname === 'string' ? user.nickname : '';
  const source = avatarSource(user?.avatar);
  return (
    <div className="mb-3 flex items-center justify-between gap-2">
      <div className="flex min-w-0 items-center gap-2">
        {source ? (
          <img src={source} alt="你的头像" className="h-10 w-10 shrink-0 rounded-lg object-cover" />
        ) : (
          <div className="bg-primary-gradient flex h-10 w-10 shrink-0 items-center justify-center rounded-lg font-semibold text-white">
            {avatarInitial(nickname)}
          </div>
        )}
        <span className="truncate font-semibold text-gray-800">{`${nickname || '你'} 的对话`}</span>
      </div>
      <div className="flex shrink-0 items-center gap-1">
        <button
          type="button"
          title="折叠侧边栏"
          className="rounded p-1 text-gray-500 hover:bg-gray-200"
          onClick={() => dispatch(toggleSidebar())}
        >
          <SidebarGlyph />
        </button>
        <button
          type="button"
          title="新建对话"
          className="rounded p-1 text-gray-500 hover:bg-gray-200"
          onClick={() => void dispatch(handleCreateChat())}
        >
          <PlusGlyph />
        </button>
      </div>
    </div>
  );
}
