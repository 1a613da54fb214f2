import { useEffect, useMemo, useState } from 'react';
import toast from 'react-hot-toast';
import { useAppDispatch, useAppSelector } from '../../core/hooks';
import { getModelList } from '../../models/modelSlice';
import { modelTypeIcon } from '../../models/modelTypeIcon';
import { getModelTypeList } from '../../models/modelTypeSlice';
import { updateChatModel } from '../chatOperations';
import { closeModelDialog } from '../chatSlice';
import { buildModelGroups, type ModelEntry } from './modelGroups';
import Modal from '../../core/Modal';
import { chatModels, type ChosenModel } from '../modelAvailability';
import NoModelNotice from '../NoModelNotice';

export interface ModelPickerProps {
  /** The model shown on the model button. */
  currentModelName: string;
  /** Whether that model is a choice to mark (not a stand-in default). */
  markCurrent: boolean;
  /** A choice made while no conversation is open: the model of the next new conversation. */
  onChooseForNewChat: (model: ChosenModel) => void;
  onOpenProviderPage: () => void;
}

/**
 * Chooses the open conversation's model among the user's enabled models, by type; with no
 * conversation open, the model the next conversation starts with.
 */
export default function ModelPicker({
  currentModelName,
  markCurrent,
  onChooseForNewChat,
  onOpenProviderPage,
}: ModelPickerProps) {
  const dispatch = useAppDispatch();
  const isOpen = useAppSelector((s) => s.chat.isModelDialogOpen);
  const activeChatId = useAppSelector((s) => s.chat.activeChatId);
  const models = useAppSelector((s) => s.model.models);
  const modelTypes = useAppSelector((s) => s.modelType.modelTypes);
  const [loading, setLoading] = useState(false);
  const groups = useMemo(() => buildModelGroups(models, modelTypes), [models, modelTypes]);

  useEffect(() => {
    if (!isOpen) return;
    let current = true;
    setLoading(true);
    void Promise.all([dispatch(getModelList(undefined)), dispatch(getModelTypeList())]).then(
      (outcomes) => {
        const failed = outcomes.find((o) => o.meta.requestStatus === 'rejected');
        if (failed) console.error('加载模型数据失败:', failed.payload);
        if (current) setLoading(false);
      },
    );
    return () => {
      current = false;
    };
  }, [isOpen, dispatch]);

  if (!isOpen) return null;
  const isSelected = (entry: ModelEntry) => markCurrent && entry.value === currentModelName;
  const noChatModel = chatModels(models).length === 0;
  const close = () => dispatch(closeModelDialog());
  const choose = (entry: ModelEntry) => {
    if (activeChatId !== null) {
      void dispatch(
        updateChatModel({
          chat_id: activeChatId,
          model_name: entry.value,
          model_type: entry.model_type,
        }),
      ).then((outcome) => {
        if (updateChatModel.rejected.match(outcome)) toast.error('更新模型失败，请稍后重试');
      });
    } else {
      onChooseForNewChat({ model_name: entry.value, model_type: entry.model_type });
    }
    close();
  };

  return (
    <Modal
      titleId="model-picker-title"
      title="选择模型"
      className="flex max-h-[80vh] w-full max-w-3xl flex-col overflow-y-auto"
      onClose={close}
    >
      {loading ? (
        <div className="flex items-center justify-center gap-2 py-10 text-gray-500">
          <span className="h-5 w-5 animate-spin rounded-full border-2 border-purple-500 border-t-transparent" />
          加载模型中...
        </div>
      ) : groups.length === 0 ? (
        <div className="py-10 text-center text-gray-600">
          <p className="mb-3">没有可用的模型</p>
          <NoModelNotice onOpenProviderPage={onOpenProviderPage} />
        </div>
      ) : (
        <>
          {noChatModel && (
            <NoModelNotice onOpenProviderPage={onOpenProviderPage} className="mb-4" />
          )}
          {groups.map((group) => (
            <section key={group.key} className="mb-4" data-group={group.key}>
              <h3 className="mb-2 text-sm font-semibold text-gray-600">{group.title}</h3>
              <div className="grid grid-cols-2 gap-2 sm:grid-cols-3 lg:grid-cols-4">
                {group.entries.map((entry) => {
                  const selected = isSelected(entry);
                  return (
                    <button
                      key={String(entry.model_id)}
                      type="button"
                      className={`flex items-center gap-2 rounded-md px-3 py-2 text-left text-sm ${selected ? 'bg-purple-600 text-white' : 'bg-gray-100 text-gray-800 hover:bg-gray-200'}`}
                      aria-pressed={selected}
                      onClick={() => choose(entry)}
                    >
                      {modelTypeIcon(entry.model_type, modelTypes, {
                        className: 'shrink-0',
                        style: { width: 20, height: 20 },
                      })}
                      <span className="truncate">{entry.label}</span>
                    </button>
                  );
                })}
              </div>
            </section>
          ))}
        </>
      )}
      <div className="mt-2 flex justify-end">
        <button
          type="button"
          onClick={close}
          className="rounded-md bg-gray-200 px-4 py-2 text-sm text-gray-800 hover:bg-gray-300"
        >
          关闭
        </button>
      </div>
    </Modal>
  );
}
