import { lazy, Suspense, useEffect } from 'react';
import { Route, Routes } from 'react-router-dom';
import { loadUserInfoFromStorage } from '../account/userSlice';
import AuthGuard from './AuthGuard';
import { useAppDispatch } from './hooks';
import Loading from './Loading';
import MainLayout from './MainLayout';
import { MathJaxProvider } from './MathJaxContext';

const LoginPage = lazy(() => import('../account/LoginPage'));

/** Routes "/" and "/login"; any other path shows nothing under the title bar. */
export function AppRoutes() {
  return (
    <Suspense fallback={<Loading />}>
      <Routes>
        <Route path="/login" element={<LoginPage />} />
        <Route
          path="/"
          element={
            <AuthGuard>
              <MainLayout />
            </AuthGuard>
          }
        />
        <Route path="*" element={null} />
      </Routes>
    </Suspense>
  );
}

/** The application root: title bar, math typesetter context, layout container. */
export default function App() {
  const dispatch = useAppDispatch();

  useEffect(() => {
    void dispatch(loadUserInfoFromStorage());
  }, [dispatch]);

  return (
    <>
      <div className="titlebar" data-testid="titlebar" />
      <MathJaxProvider>
        <div className="layout">
          <AppRoutes />
        </div>
      </MathJaxProvider>
    </>
  );
}
