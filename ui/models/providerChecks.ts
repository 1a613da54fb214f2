import { postService } from '../core/serviceCall';
import type { LocalServer } from './providerPresets';

/** The service's verdict on a provider's address and key, in one sentence. */
export interface ConnectionResult {
  works: boolean;
  /** "works", "unreachable", "not_openai_api", "key_refused", "timed_out" … */
  outcome: string;
  message: string;
  /** The model identifiers the provider lists, when it works. */
  models: string[];
}

/**
 * What to check: a saved provider (`provider_id`), and/or the address and credentials as the
 * form holds them, which take the place of the saved ones.
 */
export interface ConnectionTarget {
  provider_id?: string | number;
  baseurl?: string;
  key?: string;
  organization?: string;
  project?: string;
}

/** Asks the service to GET the provider's `/models`; the page cannot reach vendors itself. */
export async function checkConnection(target: ConnectionTarget): Promise<ConnectionResult> {
  const reply = await postService('/api/vip/lumo_chat/check_provider', target, '测试连接失败');
  const models = Array.isArray(reply.Models) ? (reply.Models as { id?: unknown }[]) : [];
  return {
    works: reply.Works === true,
    outcome: typeof reply.Outcome === 'string' ? reply.Outcome : '',
    message: reply.Message ?? '',
    models: models.map((m) => m.id).filter((id): id is string => typeof id === 'string'),
  };
}

export interface LocalDetection {
  /** False where the service may not reach this machine's addresses (then `message` says so). */
  probed: boolean;
  message: string;
  servers: LocalServer[];
}

export async function detectLocalServers(): Promise<LocalDetection> {
  const reply = await postService(
    '/api/vip/lumo_chat/detect_local_providers',
    {},
    '检测本机模型服务失败',
  );
  const servers = Array.isArray(reply.Servers) ? (reply.Servers as LocalServer[]) : [];
  return { probed: reply.Probed === true, message: reply.Message ?? '', servers };
}
