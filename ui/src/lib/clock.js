// The one source of the current moment. Every date and time the page shows or
// stores is taken from here, so a test can fake the clock in one place.
export function now() {
  return new Date();
}
