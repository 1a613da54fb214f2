import type { ReactNode } from 'react';
import { Navigate } from 'react-router-dom';
import { useAppSelector } from '../core/hooks';
import Loading from '../core/Loading';

/** Lets the main route open only for a signed-in user. */
export default function AuthGuard({ children }: { children: ReactNode }) {
  const userInfo = useAppSelector((state) => state.user.userInfo);
  const loading = useAppSelector((state) => state.user.loading);
  if (loading) return <Loading />;
  if (userInfo) return <>{children}</>;
  return <Navigate to="/login" />;
}
