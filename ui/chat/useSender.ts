import { useCallback, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useAppDispatch, useAppStore } from '../core/hooks';
import { sendMessage, startConversation } from './chatOperations';
import type { ChatId } from './chatSlice';
import { withNote, type AttachedNote } from './composer/attachedNotes';
import { buildContentParts } from './composer/attachments';
import { escapeHtml } from './escapeHtml';
import type { Draft } from './lastTurn';
import { NO_MODEL_SEND_FAILURE, type ChosenModel } from './modelAvailability';
import { givesDraftBack, planSend, type SendEnd, type SendPlan } from './sendPlan';

export interface SenderOptions {
  attachments: string[];
  setAttachments: (update: (current: string[]) => string[]) => void;
  notes: AttachedNote[];
  setNotes: (update: (current: AttachedNote[]) => AttachedNote[]) => void;
  /** The user certainly has no model to chat with. */
  noModel: boolean;
  /** The model a conversation started from the empty page gets. */
  emptyPageModel: ChosenModel;
}

/** Text handed back to the composer; `seq` tells one hand-back from the next. */
export interface ReturnedText {
  text: string;
  seq: number;
}

/**
 * Sending and cancelling for the composer. `busy` follows the latest send: a second send
 * replaces the abort controller, so cancelling stops only the latest one. Whatever a send took
 * from the composer comes back to it when no answer arrives (failure or cancellation).
 */
export function useSender(options: SenderOptions) {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const [busy, setBusy] = useState(false);
  const [returned, setReturned] = useState<ReturnedText | null>(null);
  const controller = useRef<AbortController | null>(null);
  const pendingStart = useRef<Promise<ChatId | null> | null>(null);
  const latest = useRef(options);
  latest.current = options;

  const giveBack = useCallback((draft: Draft) => {
    if (draft.attachments.length > 0) {
      latest.current.setAttachments((current) => [...draft.attachments, ...current]);
    }
    const notes = draft.notes ?? [];
    if (notes.length > 0) {
      latest.current.setNotes((current) => current.reduce(withNote, [...notes]));
    }
    if (draft.text !== '') setReturned((prev) => ({ text: draft.text, seq: (prev?.seq ?? 0) + 1 }));
  }, []);

  const deliver = useCallback(
    (draft: Draft, plan: Extract<SendPlan, { kind: 'send' | 'create' }>, fromComposer: boolean) => {
      setBusy(true);
      const own = new AbortController();
      controller.current = own;
      const escaped = escapeHtml(draft.text);
      const parts = buildContentParts(escaped, draft.attachments, draft.notes);

      const run = async (): Promise<SendEnd> => {
        let chat_id: ChatId;
        if (plan.kind === 'create') {
          // A second Enter while the conversation is being made goes into that one too.
          let starting = pendingStart.current;
          if (!starting) {
            const made = dispatch(startConversation(plan.model)).then((started) =>
              startConversation.fulfilled.match(started) ? started.payload : null,
            );
            pendingStart.current = made;
            void made.then(() => {
              if (pendingStart.current === made) pendingStart.current = null;
            });
            starting = made;
          }
          const started = await starting;
          // Its own toast has told why.
          if (started === null) return 'failed';
          if (own.signal.aborted) return 'cancelled';
          chat_id = started;
        } else {
          chat_id = plan.chat_id;
        }
        const outcome = await dispatch(
          sendMessage({
            chat_id,
            messageContent: parts,
            messageText: escaped,
            signal: own.signal,
            draft,
          }),
        );
        if (sendMessage.fulfilled.match(outcome)) return outcome.payload;
        console.error('发送失败:', outcome.payload ?? outcome.error);
        toast.error('发送消息失败，请稍后重试');
        return 'failed';
      };

      void run().then((end) => {
        if (fromComposer && givesDraftBack(end)) giveBack(draft);
        if (controller.current === own) setBusy(false);
      });
    },
    [dispatch, giveBack],
  );

  const planFor = useCallback(
    (draft: Draft) =>
      planSend({
        escapedText: escapeHtml(draft.text),
        attachmentCount: draft.attachments.length + (draft.notes?.length ?? 0),
        activeChatId: store.getState().chat.activeChatId,
        noModel: latest.current.noModel,
        emptyPageModel: latest.current.emptyPageModel,
      }),
    [store],
  );

  /** Sends the composer's text, attachments and notes; false when nothing was taken from it. */
  const send = useCallback(
    (rawText: string): boolean => {
      const { attachments, setAttachments, notes, setNotes } = latest.current;
      const draft: Draft = {
        text: rawText.trim(),
        attachments: [...attachments],
        notes: [...notes],
      };
      const plan = planFor(draft);
      if (plan.kind === 'nothing') return false;
      if (plan.kind === 'noModel') {
        toast.error(NO_MODEL_SEND_FAILURE);
        return false;
      }
      setAttachments(() => []);
      setNotes(() => []);
      deliver(draft, plan, true);
      return true;
    },
    [planFor, deliver],
  );

  /** Sends an earlier question again into the open conversation (the composer is untouched). */
  const resend = useCallback(
    (draft: Draft): boolean => {
      const plan = planFor(draft);
      if (plan.kind === 'noModel') toast.error(NO_MODEL_SEND_FAILURE);
      if (plan.kind !== 'send') return false;
      deliver(draft, plan, false);
      return true;
    },
    [planFor, deliver],
  );

  /** Puts a question's text, attachments and notes into the composer to be edited again. */
  const edit = useCallback((draft: Draft) => giveBack(draft), [giveBack]);

  const cancel = useCallback(() => {
    controller.current?.abort();
    setBusy(false);
  }, []);

  return { busy, send, resend, edit, cancel, returned };
}
