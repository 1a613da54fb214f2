import type { KeyboardEvent } from 'react';
import { STREAMING_MEMBER, type MessageRecord } from '../chatSlice';
import { escapeHtml } from '../escapeHtml';
import { ChevronDownIcon, ChevronUpIcon } from '../icons';
import MessageBody from './MessageBody';

interface AnswerMessageProps {
  message: MessageRecord;
  keyword: string;
  isHit: boolean;
  reasoningOpen: boolean;
  onToggleCollapse: (message: MessageRecord) => void;
  onToggleReasoning: (message: MessageRecord) => void;
}

/**
 * An answer: the collapse bar on the left, the reasoning section and the HTML on the right.
 * The reasoning is the vendor's plain text, so it is escaped before it is shown as HTML.
 */
export default function AnswerMessage({
  message,
  keyword,
  isHit,
  reasoningOpen,
  onToggleCollapse,
  onToggleReasoning,
}: AnswerMessageProps) {
  const collapsed = Boolean(message.is_collapse);
  // An answer still arriving grows in this same row.
  const streaming = message[STREAMING_MEMBER] !== undefined;
  const reasoning = typeof message.reasoning_content === 'string' ? message.reasoning_content : '';
  const onBarKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onToggleCollapse(message);
    }
  };
  return (
    <div
      className="answer flex w-full"
      data-search-hit={isHit ? 'true' : undefined}
      data-streaming={streaming ? 'true' : undefined}
      aria-busy={streaming || undefined}
    >
      <div
        role="button"
        tabIndex={0}
        aria-expanded={!collapsed}
        title={collapsed ? '点击展开消息' : '点击折叠消息'}
        className={`collapse-bar group flex w-3 shrink-0 cursor-pointer items-center justify-center rounded-l-lg ${isHit ? 'bg-orange-300 hover:bg-orange-400' : 'bg-purple-200 hover:bg-purple-300'}`}
        onClick={() => onToggleCollapse(message)}
        onKeyDown={onBarKey}
      >
        <span className="opacity-0 group-hover:opacity-100">
          {collapsed ? <ChevronDownIcon size={10} /> : <ChevronUpIcon size={10} />}
        </span>
      </div>
      <div
        className={`message-content min-w-0 flex-1 overflow-hidden rounded-r-lg py-2 pr-5 pl-2 transition-all duration-300 ${isHit ? 'bg-orange-100' : 'bg-purple-50'}`}
      >
        {collapsed ? (
          <p className="text-gray-500 opacity-50">消息已折叠。</p>
        ) : (
          <>
            {reasoning.trim() !== '' && (
              <div className="reasoning mb-4">
                <div
                  className="flex cursor-pointer items-center gap-1 text-[0.9em] text-[#555]"
                  onClick={() => onToggleReasoning(message)}
                >
                  <span>已进行深度推理</span>
                  <button
                    type="button"
                    aria-label={reasoningOpen ? '收起推理' : '展开推理'}
                    aria-expanded={reasoningOpen}
                    className="border-0 bg-transparent p-0"
                  >
                    {reasoningOpen ? <ChevronUpIcon /> : <ChevronDownIcon />}
                  </button>
                </div>
                {reasoningOpen && (
                  <div className="reasoning-text my-[10px] border-l-[3px] border-solid border-[#ccc] pl-[15px] text-[0.9em] text-[#666]">
                    <MessageBody html={escapeHtml(reasoning)} keyword={keyword} />
                  </div>
                )}
              </div>
            )}
            <MessageBody html={message.message_html ?? ''} keyword={keyword} />
            {streaming && <span className="stream-cursor" aria-hidden="true" />}
          </>
        )}
      </div>
    </div>
  );
}
