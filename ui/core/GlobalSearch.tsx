import { useState, type Ref } from 'react';
import { useAppDispatch, useAppSelector } from './hooks';
import { clearKeyword, setKeyword } from './searchSlice';

/** The floating search box: every change of its text marks the content at once. */
export default function GlobalSearch({ inputRef }: { inputRef?: Ref<HTMLInputElement> }) {
  const dispatch = useAppDispatch();
  const keyword = useAppSelector((state) => state.search.keyword);
  // Starts from the keyword each time the box is shown.
  const [text, setText] = useState(keyword);

  return (
    <div
      className="fixed top-4 right-4 z-50 flex items-center gap-2 rounded-lg bg-white p-2 shadow-lg"
      data-testid="global-search"
    >
      <input
        ref={inputRef}
        type="text"
        value={text}
        placeholder="全局搜索..."
        className="rounded border border-gray-300 px-2 py-1 text-sm outline-none focus:border-blue-400"
        onChange={(event) => {
          setText(event.target.value);
          dispatch(setKeyword(event.target.value));
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && text !== keyword) dispatch(setKeyword(text));
        }}
      />
      {text !== '' && (
        <button
          type="button"
          className="text-sm text-red-500 hover:text-red-600"
          onClick={() => {
            setText('');
            dispatch(clearKeyword());
          }}
        >
          清除
        </button>
      )}
    </div>
  );
}
