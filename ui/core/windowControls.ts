import { windowControls } from './host';
import { finishBeforeLeaving } from './leaving';
import type { AppDispatch } from './storeTypes';
import { setIsMaximized } from './uiSlice';

export interface WindowControlHandlers {
  minimize: () => Promise<void>;
  /** Restores a maximised window, else maximises it; the real state decides, not the store. */
  maximize: () => Promise<void>;
  close: () => Promise<void>;
}

type Controls = Pick<
  typeof windowControls,
  'isMaximized' | 'maximize' | 'unmaximize' | 'minimize' | 'close'
>;

/** The title bar's button handlers; a failed host call is logged and changes nothing. */
export function createWindowControlHandlers(
  dispatch: AppDispatch,
  controls: Controls = windowControls,
): WindowControlHandlers {
  const guarded = async (action: () => Promise<unknown>) => {
    try {
      await action();
    } catch (error) {
      console.error('Window control error:', error);
    }
  };
  return {
    minimize: () => guarded(() => controls.minimize()),
    maximize: () =>
      guarded(async () => {
        if (await controls.isMaximized()) {
          await controls.unmaximize();
          dispatch(setIsMaximized(false));
        } else {
          await controls.maximize();
          dispatch(setIsMaximized(true));
        }
      }),
    // Pending work (document saves) is sent and answered before the window goes away.
    close: () =>
      guarded(async () => {
        await finishBeforeLeaving();
        await controls.close();
      }),
  };
}
