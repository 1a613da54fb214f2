import { useCallback } from 'react';
import { useNavigate } from 'react-router-dom';
import { settingsPageAddress } from '../account/SettingsSection';
import { useAppDispatch } from '../core/hooks';
import { setActiveSection } from '../core/uiSlice';
import { closeModelDialog } from './chatSlice';

/** One click from the chat page to the settings' provider page, where a first model starts. */
export function useOpenProviderPage(): () => void {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  return useCallback(() => {
    dispatch(closeModelDialog());
    dispatch(setActiveSection('settings'));
    void navigate(settingsPageAddress('providerConfig'));
  }, [dispatch, navigate]);
}
