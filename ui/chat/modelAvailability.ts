import type { Model } from '../models/modelSlice';
import type { ChatId, ChatSummary } from './chatSlice';
import { DEFAULT_MODEL_NAME, DEFAULT_MODEL_TYPE } from './defaultModel';

// Which of the user's models a conversation can talk to, and what the empty chat page offers
// before a conversation exists.

/** A model a conversation is set to: its label and its type. */
export interface ChosenModel {
  model_name: string;
  model_type: string;
}

/** The type of models that only index text for the search; they cannot answer. */
const EMBEDDING_TYPE = 'embedding';

/** The enabled models that can answer a chat, in list order. */
export function chatModels(models: readonly Model[]): Model[] {
  return models.filter((m) => m.is_valid !== 0 && m.model_type !== EMBEDDING_TYPE);
}

/**
 * Whether the user certainly has no model to chat with: only once the list has been loaded,
 * so a list that is still on its way never reads as empty.
 */
export function lacksChatModel(listLoaded: boolean, models: readonly Model[]): boolean {
  return listLoaded && chatModels(models).length === 0;
}

export const DEFAULT_CHAT_MODEL: ChosenModel = {
  model_name: DEFAULT_MODEL_NAME,
  model_type: DEFAULT_MODEL_TYPE,
};

/**
 * The model a conversation started from the empty page gets: the one chosen there; else the
 * default when the user has it (or the list is not known); else the user's first chat model,
 * so a first message never goes to a model the user does not have.
 */
export function emptyPageModel(
  chosen: ChosenModel | null,
  models: readonly Model[],
  listLoaded: boolean,
): ChosenModel {
  if (chosen) return chosen;
  const usable = chatModels(models);
  if (!listLoaded || usable.length === 0) return DEFAULT_CHAT_MODEL;
  if (usable.some((m) => m.model_label === DEFAULT_MODEL_NAME)) return DEFAULT_CHAT_MODEL;
  const first = usable[0];
  return { model_name: first.model_label, model_type: first.model_type || DEFAULT_MODEL_TYPE };
}

/**
 * The model on the model button: the open conversation's (the default where it has none or is
 * not in the history), or with no conversation open the one a new conversation would get.
 */
export function shownModel(
  activeChatId: ChatId | null,
  openSummary: ChatSummary | undefined,
  newChatModel: ChosenModel,
): ChosenModel {
  if (activeChatId === null) return newChatModel;
  return {
    model_name: openSummary?.model_name || DEFAULT_MODEL_NAME,
    model_type: openSummary?.model_type || DEFAULT_MODEL_TYPE,
  };
}

/** Shown on the chat page and in the model picker while the user has no model to chat with. */
export const NO_MODEL_NOTICE = '还没有可用的对话模型，请先添加提供商和模型。';
/** Why a send did not go out, and what to do about it. */
export const NO_MODEL_SEND_FAILURE =
  '没有可用的对话模型，消息未发送：请先在“提供商配置”中添加提供商，再在“模型配置”中添加模型。';
export const OPEN_PROVIDER_PAGE = '前往提供商配置';
