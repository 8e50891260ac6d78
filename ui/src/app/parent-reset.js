// `qingchuan --reset-parent-pin` in the desktop host: the host keeps the
// request until the page takes it, at the page's start and whenever the host
// says that the running window got one; the page asks in the window before
// it removes the PIN.
import { answerHost, hostInvoke, isDesktopHost } from '../lib/host.js';
import { parentMode, removeParentPinForHost } from '../store/parent-mode.js';

const NO_PIN = '没有设置家长 PIN，无需重置。';
const QUESTION = '要移除家长 PIN 吗？\n移除后家长模式关闭，设置和数据管理不再需要 PIN；打卡、阅读等记录不受影响。';
const REMOVED = '家长 PIN 已移除，家长模式已关闭。';
const NOT_REMOVED = '家长 PIN 未能从本机移除，重新打开后仍需 PIN。';

let asking = false;
let askAgain = false;

async function takeResetRequest() {
  if (asking) {
    askAgain = true;
    return;
  }
  asking = true;
  try {
    do {
      askAgain = false;
      if ((await hostInvoke('parent.takeResetRequest')) !== true) continue;
      const mode = parentMode();
      if (!mode.pinSet && !mode.damaged) alert(NO_PIN);
      else if (confirm(QUESTION)) alert(removeParentPinForHost() ? REMOVED : NOT_REMOVED);
    } while (askAgain);
  } catch {
    // A host without the request leaves the PIN as it is.
  } finally {
    asking = false;
  }
}

/** Start-up step (desktop host only): takes a request given at the start,
 *  and those given to the running window later. */
export function answerParentReset() {
  if (!isDesktopHost()) return;
  answerHost('parent.resetRequested', () => {
    takeResetRequest();
    return true;
  });
  takeResetRequest();
}
