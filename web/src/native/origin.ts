// Build constants of the service the web interface talks to.

declare const __SERVICE_ORIGIN__: string;

/** Origin of the service host, without a path; REST paths and service pages are appended to it. */
export const serviceOrigin: string =
  typeof __SERVICE_ORIGIN__ === 'string' ? __SERVICE_ORIGIN__ : 'http://127.0.0.1:47900';

/** Client id passed to the sign-in commands. */
export const signInClientId = 'tovarin-desktop';
