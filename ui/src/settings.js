// Not built yet: placeholder exports so the page starts while this feature is written.
export function renderSettings() {}
export function collectSettingsForm() {}
export function bindSettings() {}
