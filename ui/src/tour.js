// Not built yet: placeholder exports so the page starts while this feature is written.
export function startTour() {}
export function hideTour() {}
export function endTour() {}
export function prepareTour() {}
