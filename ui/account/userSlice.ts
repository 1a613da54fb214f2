import { createSlice, isAnyOf, type PayloadAction } from '@reduxjs/toolkit';
import toast from 'react-hot-toast';
import { errorMessage } from '../core/request';
import { createAppAsyncThunk } from '../core/thunk';
import { postService } from '../core/serviceCall';
import { getModelList, resetModelState } from '../models/modelSlice';
import { getProviderList, resetProviderState } from '../models/providerSlice';
import { takeDeviceId } from './deviceId';
import { loginWithCode, sendLoginSms, type LoginReply } from './loginRequests';
import { readStoredUser, type UserRecord } from './storedUser';

const COUNTDOWN_SECONDS = 60;

export interface UserState {
  phone: string;
  code: string;
  isCodeSent: boolean;
  timer: number;
  userInfo: UserRecord | null;
  loading: boolean;
  error: string | null;
}

export const initialUserState: UserState = {
  phone: '',
  code: '',
  isCodeSent: false,
  timer: 0,
  userInfo: null,
  loading: false,
  error: null,
};

export const sendVerificationCode = createAppAsyncThunk(
  'user/sendVerificationCode',
  async (arg: { phone: string; validate_info: unknown }, { rejectWithValue }) => {
    console.log(arg.phone);
    try {
      const reply = await sendLoginSms(arg.phone, arg.validate_info);
      toast.success('验证码已发送');
      return reply;
    } catch (error) {
      toast.error('发送验证码失败，请稍后重试');
      return rejectWithValue(errorMessage(error) || '发送验证码失败');
    }
  },
);

export const login = createAppAsyncThunk(
  'user/login',
  async (arg: { phone: string; code: string }, { dispatch, rejectWithValue }) => {
    // Created and stored before the request, so a failed attempt keeps it for the next one.
    const deviceid = takeDeviceId();
    let reply: LoginReply;
    try {
      reply = await loginWithCode(arg.phone, arg.code, deviceid);
    } catch (error) {
      toast.error('登录失败，请检查验证码或稍后重试');
      return rejectWithValue(errorMessage(error) || '登录失败');
    }
    localStorage.setItem('userInfo', JSON.stringify({ ...reply, Phone: arg.phone, deviceid }));
    localStorage.setItem('token', String(reply.token ?? ''));
    localStorage.setItem('deviceid', deviceid);
    localStorage.setItem('tel', arg.phone);
    void dispatch(getModelList({ userid: reply.userid }));
    void dispatch(getProviderList({ user_id: reply.userid }));
    toast.success('登录成功');
    return reply;
  },
);

export const loadUserInfoFromStorage = createAppAsyncThunk(
  'user/loadUserInfoFromStorage',
  (_: void, { rejectWithValue }) => {
    try {
      return readStoredUser();
    } catch (error) {
      // A damaged record leaves the user signed out.
      return rejectWithValue(errorMessage(error));
    }
  },
);

/** The stored record, or an empty one when it is absent or unreadable. */
function storedRecordOrEmpty(): UserRecord {
  try {
    return readStoredUser() ?? {};
  } catch {
    return {};
  }
}

export const fetchUserProfile = createAppAsyncThunk(
  'user/fetchUserProfile',
  async (_: void, { rejectWithValue }) => {
    try {
      const reply = await postService('/api/vip/user_profile', {}, '获取用户资料失败');
      console.log(reply);
      const profile =
        reply.UserProfile !== null && typeof reply.UserProfile === 'object'
          ? (reply.UserProfile as Partial<UserRecord>)
          : {};
      const record: UserRecord = { ...storedRecordOrEmpty(), ...profile };
      localStorage.setItem('userInfo', JSON.stringify(record));
      return record;
    } catch (error) {
      toast.error('获取用户资料失败，请稍后重试');
      return rejectWithValue(errorMessage(error) || '获取用户资料失败');
    }
  },
);

type ProfileField = 'nickname' | 'avatar' | 'email';

/** One profile field change: the request, then the stored record with that field replaced. */
function profileUpdate(
  type: string,
  path: string,
  bodyField: string,
  recordField: ProfileField,
  fallback: string,
  failureToast: string,
) {
  return createAppAsyncThunk(type, async (value: string, { rejectWithValue }) => {
    if (!localStorage.getItem('token')) {
      toast.error('未登录');
      return rejectWithValue('未登录');
    }
    try {
      await postService(path, { [bodyField]: value }, fallback);
    } catch (error) {
      toast.error(failureToast);
      return rejectWithValue(errorMessage(error) || fallback);
    }
    const record: UserRecord = { ...storedRecordOrEmpty(), [recordField]: value };
    // A sign-out while the request was out must not bring a user record back.
    if (localStorage.getItem('token')) localStorage.setItem('userInfo', JSON.stringify(record));
    return record;
  });
}

export const updateNickname = profileUpdate(
  'user/updateNickname',
  '/api/vip/update_nickname',
  'newNickname',
  'nickname',
  '更新昵称失败',
  '更新昵称失败，请稍后重试',
);

export const updateAvatar = profileUpdate(
  'user/updateAvatar',
  '/api/vip/update_avatar',
  'newAvatar',
  'avatar',
  '更新头像失败',
  '更新头像失败，请稍后重试',
);

export const updateEmail = profileUpdate(
  'user/updateEmail',
  '/api/vip/update_email',
  'newEmail',
  'email',
  '更新电子邮件失败',
  '更新电子邮件失败，请稍后重试',
);

export const logout = createAppAsyncThunk(
  'user/logout',
  async (_: void, { dispatch, rejectWithValue }) => {
    let reply;
    try {
      reply = await postService('/api/vip/logout', undefined, '退出登录失败');
    } catch (error) {
      toast.error('退出登录失败，请稍后重试');
      return rejectWithValue(errorMessage(error) || '退出登录失败');
    }
    for (const key of ['userInfo', 'token', 'deviceid', 'tel']) localStorage.removeItem(key);
    dispatch(userSlice.actions.resetLoginState());
    dispatch(resetModelState());
    dispatch(resetProviderState());
    toast.success('退出登录成功');
    return reply;
  },
);

const userSlice = createSlice({
  name: 'user',
  initialState: initialUserState,
  reducers: {
    setPhone(state, action: PayloadAction<string>) {
      state.phone = action.payload;
    },
    setCode(state, action: PayloadAction<string>) {
      state.code = action.payload;
    },
    resetTimer(state) {
      state.timer = COUNTDOWN_SECONDS;
    },
    decrementTimer(state) {
      if (state.timer > 0) state.timer -= 1;
    },
    resetLoginState(state) {
      state.phone = '';
      state.code = '';
      state.isCodeSent = false;
      state.timer = COUNTDOWN_SECONDS;
      state.loading = false;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(sendVerificationCode.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(sendVerificationCode.fulfilled, (state) => {
        state.loading = false;
        state.isCodeSent = true;
      })
      .addCase(sendVerificationCode.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? action.error.message ?? null;
      })
      .addCase(login.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(login.fulfilled, (state, action) => {
        state.loading = false;
        state.userInfo = action.payload;
      })
      .addCase(login.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? action.error.message ?? null;
      })
      .addCase(loadUserInfoFromStorage.fulfilled, (state, action) => {
        state.userInfo = action.payload;
      })
      .addCase(logout.fulfilled, (state) => {
        state.loading = false;
        state.userInfo = null;
      })
      .addMatcher(
        isAnyOf(
          fetchUserProfile.fulfilled,
          updateNickname.fulfilled,
          updateAvatar.fulfilled,
          updateEmail.fulfilled,
        ),
        (state, action) => {
          state.loading = false;
          state.userInfo = action.payload;
        },
      );
  },
});

export const { setPhone, setCode, resetTimer, decrementTimer, resetLoginState } = userSlice.actions;
export default userSlice.reducer;
