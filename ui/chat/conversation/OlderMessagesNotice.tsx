import { TURN_ACTION_BUTTON } from './TurnActions';
import type { OlderNotice } from './olderMessages';

/**
 * Shown at the bottom edge of the space of older messages that could not be read: says so and
 * reads them again on request, showing that it is loading meanwhile.
 */
export default function OlderMessagesNotice({
  notice,
  onRetry,
}: {
  notice: Exclude<OlderNotice, null>;
  onRetry: () => void;
}) {
  if (notice === 'loading') {
    return (
      <div
        role="status"
        className="flex items-center justify-center gap-2 py-2 text-xs text-gray-500"
        data-testid="older-messages-notice"
      >
        <span
          aria-hidden="true"
          className="inline-block h-3 w-3 animate-spin rounded-full border-2 border-current border-t-transparent"
        />
        正在加载较早的消息…
      </div>
    );
  }
  return (
    <div
      role="alert"
      className="flex items-center justify-center gap-2 py-2 text-xs text-gray-500"
      data-testid="older-messages-notice"
    >
      较早的消息加载失败
      <button
        type="button"
        className={`${TURN_ACTION_BUTTON} border border-gray-200 dark:border-gray-600`}
        onClick={onRetry}
      >
        重新加载
      </button>
    </div>
  );
}
