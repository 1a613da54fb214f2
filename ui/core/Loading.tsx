/** Placeholder while on-demand code or the user record loads. */
export default function Loading() {
  return <div className="flex h-screen items-center justify-center">加载中...</div>;
}
