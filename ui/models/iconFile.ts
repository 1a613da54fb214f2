// Checks and reading of the image files chosen for provider and model type icons.

const PROVIDER_ICON_TYPES = ['image/jpeg', 'image/png', 'image/svg+xml'];
const PROVIDER_ICON_MAX_BYTES = 2 * 1024 * 1024;
const MODEL_TYPE_ICON_MAX_BYTES = 200 * 1024;

/** The refusal for a chosen provider icon, or null when it may be used. */
export function providerIconRefusal(file: { type: string; size: number }): string | null {
  if (!PROVIDER_ICON_TYPES.includes(file.type)) return '请上传JPG、PNG或SVG格式的图片';
  if (file.size > PROVIDER_ICON_MAX_BYTES) return '图片大小不能超过2MB';
  return null;
}

/** The refusal for a chosen model type icon, or null when it may be used. */
export function modelTypeIconRefusal(file: { type: string; size: number }): string | null {
  if (!/^image/.test(file.type)) return '请上传图片文件';
  if (file.size > MODEL_TYPE_ICON_MAX_BYTES) return '图片大小不能超过200KB';
  return null;
}
