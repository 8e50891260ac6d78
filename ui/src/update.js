// Not built yet: placeholder exports so the page starts while this feature is written.
export function setupUpdateCard() {}
export function detectPlatform() {}
export function queryAppVersion() {}
export function checkForUpdate() {}
