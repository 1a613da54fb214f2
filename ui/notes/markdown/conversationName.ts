/** The name of a conversation as a document title; an untitled one gets a stand-in. */
export const conversationName = (title: string) => title.trim() || '未命名对话';
