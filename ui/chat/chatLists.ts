import { errorMessage } from '../core/request';
import { createAppAsyncThunk } from '../core/thunk';
import { listFavorites, listHistory } from './chatCalls';
import type { ChatSummary } from './chatSlice';
import { DEFAULT_MODEL_NAME } from './defaultModel';

// The two conversation lists, each replaced whole by its load. Apart from the other operations
// so that the slice can react to them without importing the operations that import the slice.

function withDefaultModel(summary: ChatSummary): ChatSummary {
  return summary.model_name ? summary : { ...summary, model_name: DEFAULT_MODEL_NAME };
}

export const loadChatHistory = createAppAsyncThunk(
  'chat/loadChatHistory',
  async (_: void, { rejectWithValue }) => {
    try {
      const list = (await listHistory()).map(withDefaultModel);
      return list;
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '获取历史对话列表失败');
    }
  },
);

export const loadFavoriteChats = createAppAsyncThunk(
  'chat/loadFavoriteChats',
  async (_: void, { rejectWithValue }) => {
    try {
      const list = (await listFavorites()).map((summary) =>
        withDefaultModel({ ...summary, is_favorite: 1 }),
      );
      return list;
    } catch (error) {
      return rejectWithValue(errorMessage(error) || '获取收藏夹的历史对话列表失败');
    }
  },
);
