import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { listenFileDrops, readFileAsBase64 } from '../core/host';
import { isAcceptedPath, readDroppedFiles } from './composer/attachments';
import { UPLOADED_TEXT } from './composer/Composer';

/**
 * Files dropped on the window become attachments (read through the host). Returns whether a
 * file is being dragged over the window. Subscribed while the caller is mounted.
 */
export function useFileDrops(addAttachments: (urls: string[]) => void): boolean {
  const [dragging, setDragging] = useState(false);

  useEffect(() => {
    let stop: (() => Promise<void>) | null = null;
    let gone = false;
    const onDrop = async ({ paths }: { paths: string[] }) => {
      setDragging(false);
      const kept = (paths ?? []).filter(isAcceptedPath);
      if (kept.length === 0) {
        toast.error('没有找到有效的文件。');
        return;
      }
      const urls = await readDroppedFiles(kept, {
        readFile: readFileAsBase64,
        onFailure: (path, error) => {
          console.error(`Failed to read file at ${path}:`, error);
          toast.error(`读取文件失败: ${path}`);
        },
      });
      if (urls.length > 0) {
        addAttachments(urls);
        toast.success(UPLOADED_TEXT);
      }
    };
    listenFileDrops({
      onEnter: () => setDragging(true),
      onOver: () => setDragging(true),
      onLeave: () => setDragging(false),
      onDrop: (payload) => void onDrop(payload),
    }).then(
      (unlisten) => {
        if (gone) void unlisten();
        else stop = unlisten;
      },
      (error: unknown) => console.error('文件拖放监听失败:', error),
    );
    return () => {
      gone = true;
      void stop?.();
    };
  }, [addAttachments]);

  return dragging;
}
