// What the entry form reads and writes besides its own values: two settings and activity lists.
import { pageBridge } from '../native/bridge';
import { nativeCommands } from '../native/commands';
import { serviceOrigin } from '../native/origin';
import { cachedProjectActivities, type ActivityOption } from '../native/picker';
import { SessionClient } from '../session/session';
import { ProjectActivities } from './activities';

export interface FormServices {
  settingGet(key: string): Promise<string | null>;
  settingSet(key: string, value: string): Promise<unknown>;
  activities(projectId: string): Promise<ActivityOption[]>;
}

let pageServices: FormServices | null = null;

/** The window's services, made once so the service's activity lists are reused across forms. */
export function formServices(): FormServices {
  if (pageServices) return pageServices;
  const commands = nativeCommands(pageBridge);
  const session = new SessionClient(pageBridge);
  const lookups = new ProjectActivities({
    cached: (id) => cachedProjectActivities(commands.cacheGet, id),
    fetch: (input, init) => fetch(input, init),
    accessToken: () => session.currentAccessToken(),
    origin: serviceOrigin,
    nowMs: () => Date.now(),
  });
  pageServices = {
    settingGet: commands.settingGet,
    settingSet: commands.settingSet,
    activities: (id) => lookups.projectActivities(id),
  };
  return pageServices;
}
