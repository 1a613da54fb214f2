import 'highlight.js/styles/github.css';
import { useCallback, useEffect, useMemo, useState } from 'react';
import toast, { Toaster } from 'react-hot-toast';
import { useAppDispatch, useAppSelector } from '../core/hooks';
import { getModelTypeList } from '../models/modelTypeSlice';
import './chat.css';
import { loadChatHistory, loadFavoriteChats, performSearch } from './chatOperations';
import {
  openModelDialog,
  setDocumentHits,
  setHighlightedMessageIds,
  setSearchResults,
} from './chatSlice';
import Composer from './composer/Composer';
import { writeToClipboard } from './clipboard';
import { copyFromClick } from './conversation/codeBlocks';
import MessageList, { type TurnHandlers } from './conversation/MessageList';
import { emptyPageModel, lacksChatModel, shownModel, type ChosenModel } from './modelAvailability';
import ModelPicker from './modelPicker/ModelPicker';
import NoModelNotice from './NoModelNotice';
import { useOpenProviderPage } from './openProviderPage';
import ChatSidebar from './sidebar/ChatSidebar';
import DeleteConfirm from './sidebar/DeleteConfirm';
import RenameDialog from './sidebar/RenameDialog';
import { useFileDrops } from './useFileDrops';
import { useSender } from './useSender';
import type { AttachedNote } from './composer/attachedNotes';

const CHAT_TOAST_MS = 2000;

/**
 * The user's models, loaded at sign-in (and again by the model picker); `loaded` once a load has
 * succeeded, so an empty list is known to be empty and not merely not there yet.
 */
function useModelList() {
  const models = useAppSelector((s) => s.model.models);
  const loaded = useAppSelector((s) => s.model.listLoaded);
  return { models, loaded };
}

/** The AI section: sidebar on the left, the open conversation and the composer on the right. */
export default function ChatPage() {
  const dispatch = useAppDispatch();
  const isSidebarCollapsed = useAppSelector((s) => s.ui.isSidebarCollapsed);
  const modelTypes = useAppSelector((s) => s.modelType.modelTypes);
  const openSummary = useAppSelector((s) =>
    s.chat.activeChatId === null
      ? undefined
      : s.chat.chatHistory.find((c) => c.chat_id === s.chat.activeChatId),
  );
  const activeChatId = useAppSelector((s) => s.chat.activeChatId);
  const { models, loaded: modelsLoaded } = useModelList();
  const noModel = lacksChatModel(modelsLoaded, models);
  // The model the empty page offers for the conversation its first message starts.
  const [chosenForNewChat, setChosenForNewChat] = useState<ChosenModel | null>(null);
  const newChatModel = emptyPageModel(chosenForNewChat, models, modelsLoaded);
  const noChatOpen = activeChatId === null;
  const { model_name: modelName, model_type: modelType } = shownModel(
    activeChatId,
    openSummary,
    newChatModel,
  );
  const openProviderPage = useOpenProviderPage();

  const [attachments, setAttachmentList] = useState<string[]>([]);
  const setAttachments = useCallback(
    (update: (current: string[]) => string[]) => setAttachmentList(update),
    [],
  );
  const addAttachments = useCallback(
    (urls: string[]) => setAttachmentList((current) => [...current, ...urls]),
    [],
  );
  const [notes, setNoteList] = useState<AttachedNote[]>([]);
  const setNotes = useCallback(
    (update: (current: AttachedNote[]) => AttachedNote[]) => setNoteList(update),
    [],
  );
  const { busy, send, resend, edit, cancel, returned } = useSender({
    attachments,
    setAttachments,
    notes,
    setNotes,
    noModel,
    emptyPageModel: newChatModel,
  });
  const turn = useMemo<TurnHandlers>(
    () => ({ busy, onRegenerate: (q) => void resend(q), onEdit: edit }),
    [busy, resend, edit],
  );
  const dragging = useFileDrops(addAttachments);

  useEffect(() => {
    void dispatch(loadChatHistory());
    void dispatch(loadFavoriteChats());
    void dispatch(getModelTypeList());
  }, [dispatch]);

  // One listener for the whole page, so one click copies once.
  useEffect(() => {
    const onClick = (event: MouseEvent) => {
      void copyFromClick(event.target, {
        writeText: writeToClipboard,
        onFailure: (error) => {
          console.error('复制失败: ', error);
          toast.error('复制代码失败，请稍后再试。');
        },
      });
    };
    document.addEventListener('click', onClick);
    return () => document.removeEventListener('click', onClick);
  }, []);

  return (
    <div
      className={`chat-page relative flex w-full ${dragging ? 'dragging' : ''}`}
      style={{ height: 'calc(100vh - 40px)' }}
      data-testid="chat-page"
    >
      <Toaster position="top-right" toastOptions={{ duration: CHAT_TOAST_MS }} />
      {dragging && (
        <div className="pointer-events-none absolute inset-0 z-40 flex items-center justify-center bg-gray-500/50 text-lg text-white">
          释放以上传文件
        </div>
      )}
      <DeleteConfirm />
      <RenameDialog />
      <ModelPicker
        currentModelName={modelName}
        markCurrent={!noChatOpen || chosenForNewChat !== null}
        onChooseForNewChat={setChosenForNewChat}
        onOpenProviderPage={openProviderPage}
      />
      {!isSidebarCollapsed && <ChatSidebar />}
      <main className="flex min-w-0 flex-1 flex-col bg-white">
        <MessageList turn={turn} />
        {noModel && <NoModelNotice onOpenProviderPage={openProviderPage} className="mx-4 mb-2" />}
        <Composer
          onSend={send}
          onCancel={cancel}
          onSearch={(query) => void dispatch(performSearch(query))}
          onSearchModeOff={() => {
            dispatch(setSearchResults([]));
            dispatch(setDocumentHits([]));
            dispatch(setHighlightedMessageIds({}));
          }}
          busy={busy}
          attachments={attachments}
          setAttachments={setAttachments}
          notes={notes}
          setNotes={setNotes}
          modelName={noModel ? null : modelName}
          modelType={modelType}
          modelTypes={modelTypes}
          onOpenModelPicker={() => dispatch(openModelDialog())}
          returned={returned}
        />
      </main>
    </div>
  );
}
