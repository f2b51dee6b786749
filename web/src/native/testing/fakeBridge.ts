// An in-memory bridge for tests: commands answered by handlers, events delivered to listeners.
import type { NativeBridge, Unlisten } from '../bridge';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface Sent {
  label: string | null;
  event: string;
  payload: unknown;
}

export class FakeBridge implements NativeBridge {
  readonly calls: { command: string; args: Record<string, unknown> }[] = [];
  readonly sent: Sent[] = [];
  private readonly handlers = new Map<string, Handler>();
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();

  /** Answers a command; a handler that throws makes the command reject with what it threw. */
  on(command: string, handler: Handler): this {
    this.handlers.set(command, handler);
    return this;
  }

  async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ command, args });
    const handler = this.handlers.get(command);
    if (!handler) throw `Command ${command} not found`;
    return handler(args);
  }

  callsOf(command: string): Record<string, unknown>[] {
    return this.calls.filter((c) => c.command === command).map((c) => c.args);
  }

  async listen(event: string, callback: (payload: unknown) => void): Promise<Unlisten> {
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(callback);
    return () => set!.delete(callback);
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  /** Delivers an event to this page's listeners, as the native side would. */
  deliver(event: string, payload: unknown = null): void {
    for (const callback of [...(this.listeners.get(event) ?? [])]) callback(payload);
  }

  async emit(event: string, payload: unknown = null): Promise<void> {
    this.sent.push({ label: null, event, payload });
  }

  async emitTo(label: string, event: string, payload: unknown = null): Promise<void> {
    this.sent.push({ label, event, payload });
  }
}
