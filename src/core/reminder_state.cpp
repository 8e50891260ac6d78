/*
 * Moves a ReminderState along as time passes and as the page hands over new lists. check turns the
 * schedule's answers into reminders and puts used-up "once" alarms into retired_once; apply_sync
 * filters the page's list by it until take_retired_once empties it. Snoozes run beside this on
 * epoch seconds and touch neither the alarms nor the announced minutes.
 */
#include "core/reminder_state.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace qingchuan::core {

namespace {

// Keeps a list within kMaxAlarms by dropping its oldest entries.
void keep_newest(std::vector<Alarm>& list) {
  if (list.size() > kMaxAlarms) list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxAlarms));
}

}  // namespace

CheckOutcome check(ReminderState& state, LocalMinute now) {
  CheckOutcome outcome;
  const LocalDay today = std::chrono::floor<std::chrono::days>(now);
  if (state.missed_day != today) {
    state.missed_day = today;
    state.missed.clear();
  }
  std::vector<std::size_t> spent;
  // The result is a separate list, so marking minutes inside the loop does not disturb it. The
  // indices hold until alarms are erased below.
  for (const auto& [index, minute] : missed_alarms(state.alarms, state.last_checked, now, state.announced)) {
    state.announced.add(minute);
    outcome.missed.push_back(state.alarms[index]);
    spent.push_back(index);
  }
  // A second check within the same minute stops here and announces nothing. The missed ones all
  // lie before now, so no index enters spent twice.
  if (!state.announced.has(now)) {
    if (const auto index = alarm_at(state.alarms, now)) {
      state.announced.add(now);
      outcome.due = state.alarms[*index];
      spent.push_back(*index);
    }
  }
  // A "once" alarm is spent when it went off or was reported missed.
  std::ranges::sort(spent, std::greater<>());
  // The highest index goes first: erasing 5 leaves 2 valid, while erasing 2 first would move 5 to
  // 4.
  for (const auto index : spent) {
    if (state.alarms[index].repeat != Repeat::kOnce) continue;
    state.retired_once.push_back(state.alarms[index]);
    state.alarms.erase(state.alarms.begin() + static_cast<std::ptrdiff_t>(index));
  }
  keep_newest(state.retired_once);
  state.missed.insert(state.missed.end(), outcome.missed.begin(), outcome.missed.end());
  keep_newest(state.missed);
  state.last_checked = now;
  return outcome;
}

void apply_sync(ReminderState& state, SyncRequest request) {
  // Each retired alarm switches off one matching "once" alarm of the list:
  // the first one, as the page switches off the first match.
  for (const auto& retired : state.retired_once) {
    // Time, content and repeat must all be equal, so an alarm edited in the page stays on.
    const auto match = std::ranges::find(request.alarms, retired);
    if (match != request.alarms.end()) request.alarms.erase(match);
  }
  state.alarms = std::move(request.alarms);
  state.background = request.background;
  state.autostart = request.autostart;
}

std::vector<Alarm> take_retired_once(ReminderState& state) { return std::exchange(state.retired_once, {}); }

std::vector<Alarm> missed_on(const ReminderState& state, LocalDay today) {
  return state.missed_day == today ? state.missed : std::vector<Alarm>{};
}

void snooze(ReminderState& state, const Alarm& alarm, std::int64_t at) {
  state.snoozed.push_back({at, alarm});
  // The one asked for longest ago is dropped, which need not be the one due first.
  if (state.snoozed.size() > kMaxAlarms) state.snoozed.erase(state.snoozed.begin());
}

std::vector<Alarm> take_due_snoozes(ReminderState& state, std::int64_t now) {
  std::vector<Alarm> due;
  std::erase_if(state.snoozed, [&](const Snooze& snoozed) {
    if (snoozed.at > now) return false;
    due.push_back(snoozed.alarm);
    return true;
  });
  return due;
}

std::optional<std::int64_t> next_snooze(const ReminderState& state) {
  if (state.snoozed.empty()) return std::nullopt;
  return std::ranges::min_element(state.snoozed, {}, &Snooze::at)->at;
}

bool reminds_in_background(const ReminderState& state) {
  return state.background && (!state.alarms.empty() || !state.snoozed.empty());
}

}  // namespace qingchuan::core
