// Not built yet: placeholder exports so the page starts while this feature is written.
export function applyTheme() {}
export function categoryColor() {}
export function headerShares() {}
export function renderCategorySummary() {}
export function bindThemes() {}
