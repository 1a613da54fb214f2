import { useCallback, useRef, useState } from 'react';
import toast from 'react-hot-toast';
import { useAppDispatch, useAppStore } from '../core/hooks';
import { sendMessage } from './chatOperations';
import { buildContentParts } from './composer/attachments';
import { escapeHtml } from './escapeHtml';

/**
 * Sending and cancelling for the composer. `busy` follows the latest send: a second send
 * replaces the abort controller, so cancelling stops only the latest one.
 */
export function useSender(attachments: string[], clearAttachments: () => void) {
  const dispatch = useAppDispatch();
  const store = useAppStore();
  const [busy, setBusy] = useState(false);
  const controller = useRef<AbortController | null>(null);
  const currentAttachments = useRef(attachments);
  currentAttachments.current = attachments;

  const send = useCallback(
    (rawText: string): boolean => {
      const escaped = escapeHtml(rawText.trim());
      const files = currentAttachments.current;
      if (escaped === '' && files.length === 0) return false;
      setBusy(true);
      const own = new AbortController();
      controller.current = own;
      const parts = buildContentParts(escaped, files);
      clearAttachments();
      void dispatch(
        sendMessage({
          chat_id: store.getState().chat.activeChatId,
          messageContent: parts,
          messageText: escaped,
          signal: own.signal,
        }),
      ).then((outcome) => {
        if (sendMessage.rejected.match(outcome)) {
          console.error('发送失败:', outcome.payload ?? outcome.error);
          toast.error('发送消息失败，请稍后重试');
        }
        if (controller.current === own) setBusy(false);
      });
      return true;
    },
    [dispatch, store, clearAttachments],
  );

  const cancel = useCallback(() => {
    controller.current?.abort();
    setBusy(false);
  }, []);

  return { busy, send, cancel };
}
