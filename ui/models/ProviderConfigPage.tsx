import { useEffect, useMemo, useState } from 'react';
import toast from 'react-hot-toast';
import { useAppDispatch, useAppSelector } from '../core/hooks';
import { PlusGlyph } from '../core/frameGlyphs';
import { SearchGlyph, ServerGlyph } from './glyphs';
import {
  CARD_CLASS,
  Count,
  ListSpinner,
  PrimaryButton,
  SearchField,
  SecondaryButton,
  ViewToggle,
  type ListView,
} from './pageParts';
import ModelDiscovery from './ModelDiscovery';
import ProviderForm from './ProviderForm';
import {
  changedProviderFields,
  emptyProviderForm,
  providerFormFrom,
  providerFormRefusal,
  providerMatches,
  type ProviderFormValues,
} from './providerForm';
import { ProviderCards, ProviderTable, type ProviderSortKey } from './ProviderList';
import {
  createProvider,
  deleteProvider,
  getProviderList,
  updateProvider,
  type Provider,
} from './providerSlice';
import { nextSort, sortRecords, type SortState } from './sorting';

type FormState =
  { open: false } | { open: true; record: Provider | null; initial: ProviderFormValues };

/** The settings page listing, adding, editing and deleting the user's providers. */
export default function ProviderConfigPage() {
  const dispatch = useAppDispatch();
  const providers = useAppSelector((s) => s.provider.providers);
  const loading = useAppSelector((s) => s.provider.loading);
  const userInfo = useAppSelector((s) => s.user.userInfo);
  const userid = userInfo?.userid;

  const [search, setSearch] = useState('');
  const [view, setView] = useState<ListView>('card');
  const [sort, setSort] = useState<SortState<ProviderSortKey>>({
    key: 'provider_name',
    direction: 'asc',
  });
  const [form, setForm] = useState<FormState>({ open: false });
  const [discovering, setDiscovering] = useState<Provider | null>(null);

  useEffect(() => {
    if (userid !== undefined && userid !== null && userid !== '') {
      void dispatch(getProviderList({ user_id: userid }));
    }
    // Again whenever the user record changes, not only its id.
  }, [dispatch, userInfo, userid]);

  const shown = useMemo(
    () =>
      sortRecords(
        providers.filter((p) => providerMatches(p, search)),
        sort,
      ),
    [providers, search, sort],
  );

  const refresh = () => void dispatch(getProviderList({ user_id: userid }));
  const close = () => setForm({ open: false });
  const openAdd = () => setForm({ open: true, record: null, initial: emptyProviderForm() });
  const openEdit = (record: Provider) =>
    setForm({ open: true, record, initial: providerFormFrom(record) });

  async function submit(values: ProviderFormValues) {
    if (!form.open) return;
    const refusal = providerFormRefusal(values);
    if (refusal) {
      toast.error(refusal);
      return;
    }
    const { record } = form;
    if (!record) {
      const outcome = await dispatch(createProvider({ user_id: userid, ...values }));
      if (createProvider.fulfilled.match(outcome)) {
        toast.success('提供商创建成功');
        close();
        refresh();
      } else {
        toast.error('创建提供商失败');
      }
      return;
    }
    const changed = changedProviderFields(record, values);
    if (Object.keys(changed).length === 0) {
      toast('未检测到任何更改', { icon: 'ℹ️' });
      close();
      return;
    }
    const outcome = await dispatch(
      updateProvider({ user_id: userid, provider_id: record.provider_id, ...changed }),
    );
    if (updateProvider.fulfilled.match(outcome)) {
      toast.success('提供商更新成功');
      close();
      refresh();
    } else {
      toast.error('更新提供商失败');
    }
  }

  async function remove(record: Provider) {
    if (!window.confirm('确定要删除这个提供商吗？')) return;
    const outcome = await dispatch(
      deleteProvider({ user_id: userid, provider_id: record.provider_id }),
    );
    if (deleteProvider.fulfilled.match(outcome)) {
      toast.success('提供商删除成功');
      refresh();
    } else {
      toast.error('删除提供商失败');
    }
  }

  let body;
  if (loading) {
    body = <ListSpinner />;
  } else if (shown.length === 0) {
    body = search ? (
      <div className="flex flex-col items-center gap-2 py-16 text-center">
        <span className="text-gray-300 dark:text-gray-600">
          <SearchGlyph size={40} />
        </span>
        <p className="font-medium text-gray-700 dark:text-gray-200">没有找到匹配的提供商</p>
        <p className="text-sm text-gray-500 dark:text-gray-400">尝试调整您的搜索条件</p>
        <SecondaryButton onClick={() => setSearch('')}>清除搜索</SecondaryButton>
      </div>
    ) : (
      <div className="flex flex-col items-center gap-2 py-16 text-center">
        <span className="rounded-full bg-purple-100 p-4 text-purple-500 dark:bg-purple-900/40">
          <ServerGlyph size={32} />
        </span>
        <p className="font-medium text-gray-700 dark:text-gray-200">暂无提供商配置</p>
        <p className="text-sm text-gray-500 dark:text-gray-400">
          点击"添加提供商"按钮创建您的第一个模型提供商配置
        </p>
        <PrimaryButton onClick={openAdd}>
          <PlusGlyph size={14} />
          添加提供商
        </PrimaryButton>
      </div>
    );
  } else if (view === 'card') {
    body = (
      <ProviderCards
        providers={shown}
        onEdit={openEdit}
        onDelete={(p) => void remove(p)}
        onDiscover={setDiscovering}
      />
    );
  } else {
    body = (
      <ProviderTable
        providers={shown}
        onEdit={openEdit}
        onDelete={(p) => void remove(p)}
        onDiscover={setDiscovering}
        sort={sort}
        onSort={(key) => setSort((current) => nextSort(current, key))}
      />
    );
  }

  return (
    <div className="mx-auto max-w-7xl space-y-6 p-6 text-gray-900 dark:text-gray-100">
      <h1 className="bg-primary-gradient bg-clip-text text-2xl font-bold text-transparent">
        提供商配置
      </h1>
      <div className={`${CARD_CLASS} space-y-3 p-4`}>
        <p className="text-sm text-gray-600 dark:text-gray-300">添加和管理您的模型提供商配置</p>
        <div className="flex items-center gap-3">
          <SearchField value={search} placeholder="搜索提供商..." onChange={setSearch} />
          <ViewToggle view={view} onToggle={() => setView(view === 'card' ? 'list' : 'card')} />
          <PrimaryButton onClick={openAdd}>
            <PlusGlyph size={14} />
            添加提供商
          </PrimaryButton>
        </div>
      </div>
      <section className={CARD_CLASS}>
        <header className="flex items-center justify-between border-b border-gray-100 px-4 py-3 dark:border-gray-700">
          <h2 className="font-semibold">提供商列表</h2>
          <Count n={shown.length} noun="提供商" />
        </header>
        <div className="p-4">{body}</div>
        {shown.length > 0 && (
          <footer className="flex items-center justify-between border-t border-gray-100 px-4 py-3 text-xs text-gray-500 dark:border-gray-700 dark:text-gray-400">
            <Count n={shown.length} noun="提供商" />
            <span>提供商配置用于连接不同的AI服务</span>
          </footer>
        )}
      </section>
      {form.open && (
        <ProviderForm
          editing={form.record !== null}
          initial={form.initial}
          loading={loading}
          onSubmit={(values) => void submit(values)}
          onClose={close}
        />
      )}
      {discovering && (
        <ModelDiscovery provider={discovering} onClose={() => setDiscovering(null)} />
      )}
    </div>
  );
}
