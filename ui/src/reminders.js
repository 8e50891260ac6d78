// Not built yet: placeholder exports so the page starts while this feature is written.
export function startReminderPoller() {}
export function fireReminder() {}
export function askNotificationPermission() {}
export function startReminderDelivery() {}
