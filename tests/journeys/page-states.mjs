// Small waits shared by the journeys.

/** Reads `read()` until `ready(value)` holds, letting the engine's time pass; returns the value. */
export async function waitUntilShown(app, what, read, ready, timeoutMs = 5000) {
  let value;
  await app.waitUntil(what, async () => {
    value = await read();
    return ready(value);
  }, timeoutMs);
  return value;
}
