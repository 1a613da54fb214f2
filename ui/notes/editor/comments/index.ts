import { CommentMarkPlugin } from './CommentLeaf';
import { CommentBreakPlugin, CommentThreadsPlugin } from './commentsPlugin';

/** Comments on text: the marks, the in-memory threads with Ctrl+Shift+M, and Enter's rule. */
export const commentPlugins = [CommentMarkPlugin, CommentThreadsPlugin, CommentBreakPlugin];
export { CommentPopup } from './CommentPopup';
export { startComment } from './commentsPlugin';
