// Runs actions one at a time in the order queued; a failed action does not stop the next.

export class ActionQueue {
  private tail: Promise<void> = Promise.resolve();

  /** Queues the action; the promise settles when it has run. */
  run(action: () => Promise<unknown>): Promise<void> {
    const next = this.tail.then(action).then(
      () => undefined,
      () => undefined,
    );
    this.tail = next;
    return next;
  }

  /** Settles once every action queued so far has run. */
  idle(): Promise<void> {
    return this.tail;
  }
}
