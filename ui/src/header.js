// Not built yet: placeholder exports so the page starts while this feature is written.
export function renderSubtitle() {}
export function renderCategoryBadges() {}
export function renderThemeButtons() {}
export function renderDateBadge() {}
export function tickClock() {}
export function startClock() {}
