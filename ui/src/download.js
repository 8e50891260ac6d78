// Saves a file the page made (a backup, a CSV) through the web view's download:
// a link to a blob address, clicked and removed again.

// The web view reads the blob after the click returns, and on a busy machine
// that can take seconds; revoking the address too early leaves no file behind
// while the page has already said it was saved. So it is given up a minute later.
const REVOKE_AFTER_MS = 60000;

/** Starts the download of `blob` under the file name `fileName`. */
export function downloadFile(fileName, blob) {
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), REVOKE_AFTER_MS);
}
