import { useCallback } from 'react';
import toast from 'react-hot-toast';
import { useNavigate } from 'react-router-dom';
import { useAppDispatch } from '../core/hooks';
import { finishBeforeLeaving } from '../core/leaving';
import { closeAllTabs } from '../core/uiSlice';
import { logout, resetLoginState } from './userSlice';

/** Signs out on the service, then leaves for "/login" inside the page (no reload). */
export function useSignOut() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  return useCallback(async () => {
    // Pending document saves go out while the sign-in is still valid.
    await finishBeforeLeaving();
    const outcome = await dispatch(logout());
    if (logout.fulfilled.match(outcome)) {
      dispatch(resetLoginState());
      dispatch(closeAllTabs());
      void navigate('/login');
    } else {
      console.error('退出登录失败:', outcome.payload ?? outcome.error);
      toast.error('退出登录失败，请重试');
    }
  }, [dispatch, navigate]);
}
