// Rule matching, activity grouping, suggestions, bubble contents and reminders: the one place every
// view matches and groups recorded activity.
export * from './matching';
export * from './grouping';
export * from './suggestions';
export * from './bubbles';
export * from './reminders';
