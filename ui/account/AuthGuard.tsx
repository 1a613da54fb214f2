import type { ReactNode } from 'react';
import { Navigate } from 'react-router-dom';
import { useAppSelector } from '../core/hooks';
import Loading from '../core/Loading';

/**
 * Lets the main route open only for a signed-in user. `preloadLogin` starts fetching the login
 * page's code as the guard turns a user away, so that page is ready when the route changes.
 */
export default function AuthGuard({
  children,
  preloadLogin,
}: {
  children: ReactNode;
  preloadLogin?: () => void;
}) {
  const userInfo = useAppSelector((state) => state.user.userInfo);
  const loading = useAppSelector((state) => state.user.loading);
  if (loading) return <Loading />;
  if (userInfo) return <>{children}</>;
  preloadLogin?.();
  return <Navigate to="/login" />;
}
