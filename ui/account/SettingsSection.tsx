import { useEffect, useState, type ReactElement } from 'react';
import { useSearchParams } from 'react-router-dom';
import { Toaster } from 'react-hot-toast';
import ConfirmDialog from '../core/ConfirmDialog';
import ModelConfigPage from '../models/ModelConfigPage';
import ProviderConfigPage from '../models/ProviderConfigPage';
import { CogGlyph, PersonCircleGlyph, ServerGlyph, TrayDownGlyph } from './glyphs';
import ProfilePage from './ProfilePage';
import RechargePage from './RechargePage';
import { useSignOut } from './useSignOut';

export type SettingsPageId = 'profile' | 'recharge' | 'modelConfig' | 'providerConfig';

const NAVIGATION: { id: SettingsPageId; title: string; glyph: () => ReactElement }[] = [
  { id: 'profile', title: '个人信息', glyph: PersonCircleGlyph },
  { id: 'recharge', title: '账户充值', glyph: TrayDownGlyph },
  { id: 'modelConfig', title: '模型配置', glyph: CogGlyph },
  { id: 'providerConfig', title: '提供商配置', glyph: ServerGlyph },
];

const SETTINGS_TOAST_MS = 1000;

// Another section can open a given page ("/?settings=providerConfig"); the request is taken
// once, so coming back later starts at the profile page as usual.
const PAGE_PARAM = 'settings';

/** The address that opens the settings section at `page` once it is shown. */
export function settingsPageAddress(page: SettingsPageId): string {
  return `/?${PAGE_PARAM}=${page}`;
}

function requestedPage(value: string | null): SettingsPageId | undefined {
  return NAVIGATION.find((entry) => entry.id === value)?.id;
}

/**
 * The settings section: its navigation, one page at a time, its own toast area and the
 * sign-out confirmation. Its state lives only while it is shown, so coming back starts at
 * the profile page.
 */
export default function SettingsSection() {
  const [params, setParams] = useSearchParams();
  const requested = requestedPage(params.get(PAGE_PARAM));
  const [active, setActive] = useState<SettingsPageId>(requested ?? 'profile');
  // The address may change after the section is shown (the router updates it on its own time).
  useEffect(() => {
    if (!params.has(PAGE_PARAM)) return;
    if (requested) setActive(requested);
    setParams({}, { replace: true });
  }, [params, requested, setParams]);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const signOut = useSignOut();

  let page: ReactElement;
  switch (active) {
    case 'profile':
      page = <ProfilePage onSignOut={() => setConfirmOpen(true)} />;
      break;
    case 'recharge':
      page = <RechargePage />;
      break;
    case 'modelConfig':
      page = <ModelConfigPage />;
      break;
    case 'providerConfig':
      page = <ProviderConfigPage />;
      break;
  }

  return (
    <div
      className="settings-section flex w-full bg-gray-50 dark:bg-gray-900"
      style={{ height: 'calc(100vh - 40px)' }}
      data-testid="settings-section"
    >
      <Toaster position="top-right" toastOptions={{ duration: SETTINGS_TOAST_MS }} />
      <ConfirmDialog
        isOpen={confirmOpen}
        title="确认退出"
        message="您确定要退出登录吗？"
        onConfirm={() => {
          setConfirmOpen(false);
          void signOut();
        }}
        onCancel={() => setConfirmOpen(false)}
      />
      <nav
        aria-label="设置"
        className="w-48 shrink-0 space-y-1 border-r border-gray-200 bg-white p-3 dark:border-gray-700 dark:bg-gray-800"
      >
        {NAVIGATION.map(({ id, title, glyph: Glyph }) => (
          <button
            key={id}
            id={`${id}Tab`}
            type="button"
            aria-current={id === active ? 'page' : undefined}
            onClick={() => setActive(id)}
            className={`flex w-full items-center gap-3 rounded-lg px-3 py-2 text-left text-sm transition ${
              id === active
                ? 'bg-purple-100 text-purple-600 dark:bg-purple-900/40 dark:text-purple-300'
                : 'text-gray-600 hover:bg-gray-100 dark:text-gray-300 dark:hover:bg-gray-700'
            }`}
          >
            <Glyph />
            {title}
          </button>
        ))}
      </nav>
      <main className="min-w-0 flex-1 overflow-y-auto">{page}</main>
    </div>
  );
}
