// Types of the loopback service for the web interface's tests.
import type { ServerEntry } from '../../web/src/sync/records';

export interface FaultRule {
  method?: string;
  path?: string;
  times?: number;
  action: 'status' | 'drop' | 'drop-after' | 'delay' | 'hang' | 'body';
  status?: number;
  detail?: string;
  type?: string;
  delayMs?: number;
  body?: unknown;
  contentType?: string;
}

/** Entries in server form, as the changes call lists them. */
export type ServiceEntry = ServerEntry & { locked_at: string | null; invoice_line_id: string | null };

export interface ServiceOptions {
  port?: number;
  host?: string;
  clock?: () => number;
  today?: () => string;
  pageSize?: number;
  tokenLifetime?: number;
  rotateRefreshTokens?: boolean;
  stateFile?: string;
}

export class FakeService {
  origin: string;
  port: number;
  entries: Map<string, ServiceEntry>;
  picker: Record<string, unknown> & { parallel_timers: boolean };
  requests: { method: string; path: string; query: string; idempotencyKey: string | null; body: string }[];
  denySignIn: boolean;
  list(): ServiceEntry[];
  grant(): { access_token: string; refresh_token: string; expires_in: number };
  addFault(rule: FaultRule): void;
  clearFaults(): void;
  setDown(down: boolean): void;
  reset(): void;
  close(): Promise<void>;
}

export function startFakeService(options?: ServiceOptions): Promise<FakeService>;
