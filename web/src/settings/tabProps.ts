// What the settings window hands each of its own tabs, and the one way a tab flips a switch.
import type { SettingsServices, SettingsValues } from './values';

export interface TabProps {
  s: SettingsServices;
  values: SettingsValues;
  apply(change: Partial<SettingsValues>): void;
}

type Switch = { [K in keyof SettingsValues]: SettingsValues[K] extends boolean ? K : never }[keyof SettingsValues];

/** A checkbox's change: the box shows the choice at once; a failed write is ignored. */
export function onSwitch(apply: TabProps['apply'], field: Switch, write: (on: boolean) => Promise<unknown>) {
  return (on: boolean) => {
    apply({ [field]: on });
    void write(on).catch(() => undefined);
  };
}
