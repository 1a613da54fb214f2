import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import toast from 'react-hot-toast';
import { avatarInitial, avatarSource } from '../core/avatar';
import { useAppDispatch, useAppSelector } from '../core/hooks';
import { SignOutGlyph, UploadGlyph } from './glyphs';
import {
  changedProfileFields,
  placeholderAvatar,
  profileFormFrom,
  type ProfileFormValues,
} from './profileForm';
import { fetchUserProfile, updateAvatar, updateEmail, updateNickname } from './userSlice';
import { readAsDataUrl } from '../core/fileReading';

const CARD =
  'rounded-xl border border-gray-200 bg-white shadow-sm dark:border-gray-700 dark:bg-gray-800';
const INPUT =
  'w-full rounded-lg border border-gray-300 bg-white px-3 py-2 text-sm outline-none focus:border-purple-500 focus:ring-2 focus:ring-purple-200 dark:border-gray-600 dark:bg-gray-900 dark:text-gray-100 dark:focus:ring-purple-900';

/** A 64 px picture: the image when there is one, else the initial on the primary gradient. */
function Picture({ source, alt, name }: { source: string | null; alt: string; name: string }) {
  if (source) return <img src={source} alt={alt} className="h-16 w-16 rounded-xl object-cover" />;
  return (
    <div
      role="img"
      aria-label={alt}
      className="bg-primary-gradient flex h-16 w-16 items-center justify-center rounded-xl text-2xl font-semibold text-white"
    >
      {avatarInitial(name)}
    </div>
  );
}

/** The signed-in user's name, e-mail address and avatar, and the way out. */
export default function ProfilePage({ onSignOut }: { onSignOut: () => void }) {
  const dispatch = useAppDispatch();
  const userInfo = useAppSelector((s) => s.user.userInfo);
  const [editing, setEditing] = useState(false);
  const [form, setForm] = useState<ProfileFormValues>(() => profileFormFrom(userInfo));
  const fileInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    void dispatch(fetchUserProfile());
  }, [dispatch]);

  // Every new record replaces the form, unsaved input included.
  useEffect(() => {
    setForm(profileFormFrom(userInfo));
  }, [userInfo]);

  async function chooseAvatar(e: ChangeEvent<HTMLInputElement>) {
    const file = e.target.files?.[0];
    e.target.value = '';
    if (!file) return;
    try {
      const avatar = await readAsDataUrl(file);
      setForm((f) => ({ ...f, avatar }));
    } catch (error) {
      console.error('头像读取失败:', error);
      toast.error('头像读取失败，请换一张图片');
    }
  }

  function save() {
    const changed = changedProfileFields(userInfo, form);
    // Side by side: each finished request folds its one field into the record.
    if (changed.nickname !== undefined) void dispatch(updateNickname(changed.nickname));
    if (changed.avatar !== undefined) void dispatch(updateAvatar(changed.avatar));
    if (changed.email !== undefined) void dispatch(updateEmail(changed.email));
    toast.success('个人资料已更新');
    setEditing(false);
  }

  return (
    <div className="mx-auto max-w-3xl space-y-6 p-6 text-gray-900 dark:text-gray-100">
      <h1 className="bg-primary-gradient bg-clip-text text-2xl font-bold text-transparent">
        个人信息
      </h1>

      <section className={CARD}>
        <header className="flex items-center justify-between border-b border-gray-100 px-6 py-4 dark:border-gray-700">
          <h2 className="font-semibold">基本信息</h2>
          {!editing && (
            <button
              type="button"
              onClick={() => setEditing(true)}
              className="rounded-lg px-3 py-1 text-sm text-purple-600 hover:bg-purple-50 dark:text-purple-300 dark:hover:bg-purple-900/30"
            >
              编辑
            </button>
          )}
        </header>
        <div className="p-6">
          {editing ? (
            <div className="space-y-6">
              <div className="flex flex-col gap-6 sm:flex-row">
                <div className="flex flex-col items-center gap-1">
                  <button
                    type="button"
                    onClick={() => fileInput.current?.click()}
                    className="group relative h-16 w-16 overflow-hidden rounded-xl"
                    aria-label="更换头像"
                  >
                    <Picture
                      source={avatarSource(form.avatar) ?? placeholderAvatar(userInfo)}
                      alt="头像预览"
                      name={form.name}
                    />
                    <span className="absolute inset-0 flex items-center justify-center bg-black/50 text-white opacity-0 transition group-hover:opacity-100">
                      <UploadGlyph />
                    </span>
                  </button>
                  <input
                    id="avatar-upload"
                    ref={fileInput}
                    type="file"
                    accept="image/*"
                    className="hidden"
                    onChange={(e) => void chooseAvatar(e)}
                  />
                  <span className="text-xs text-gray-500 dark:text-gray-400">点击更改</span>
                </div>
                <div className="flex-1 space-y-4">
                  <label className="block space-y-1">
                    <span className="text-sm font-medium text-gray-700 dark:text-gray-200">
                      名称
                    </span>
                    <input
                      type="text"
                      value={form.name}
                      onChange={(e) => setForm({ ...form, name: e.target.value })}
                      className={INPUT}
                    />
                  </label>
                  <label className="block space-y-1">
                    <span className="text-sm font-medium text-gray-700 dark:text-gray-200">
                      电子邮件
                    </span>
                    <input
                      type="email"
                      value={form.email}
                      onChange={(e) => setForm({ ...form, email: e.target.value })}
                      className={INPUT}
                    />
                  </label>
                </div>
              </div>
              <div className="flex justify-end gap-3">
                <button
                  type="button"
                  onClick={() => setEditing(false)}
                  className="rounded-lg bg-gray-100 px-4 py-2 text-sm text-gray-700 hover:bg-gray-200 dark:bg-gray-700 dark:text-gray-200 dark:hover:bg-gray-600"
                >
                  取消
                </button>
                <button
                  type="button"
                  onClick={save}
                  className="bg-primary-gradient rounded-lg px-4 py-2 text-sm font-medium text-white"
                >
                  保存
                </button>
              </div>
            </div>
          ) : (
            <div className="flex items-center gap-4" data-testid="profile-summary">
              <Picture source={avatarSource(userInfo?.avatar)} alt="你的头像" name={form.name} />
              <div className="min-w-0">
                <h3 className="truncate text-lg font-semibold">{form.name}</h3>
                <p className="truncate text-sm text-gray-500 dark:text-gray-400">{form.email}</p>
              </div>
            </div>
          )}
        </div>
      </section>

      <section className={CARD}>
        <header className="border-b border-gray-100 px-6 py-4 dark:border-gray-700">
          <h2 className="font-semibold">账户管理</h2>
        </header>
        <div className="p-6">
          <button
            type="button"
            onClick={onSignOut}
            className="inline-flex items-center gap-2 text-sm font-medium text-red-600 hover:text-red-700 dark:text-red-400"
          >
            <SignOutGlyph />
            退出登录
          </button>
        </div>
      </section>
    </div>
  );
}
