/*
 * Keeps the reminder state on disk, shows due, missed and snoozed reminders as desktop notices and
 * tells the page about them. The timer, a new list from the page and waking from sleep all lead to
 * wake(), which delivers what the clock has reached, saves the state and arms the single timer for
 * the next moment. Buttons on a notice come back later through callbacks that may change the same
 * state. check() neither saves nor plans, so its callers have to do that afterwards.
 */
#include "gtk/reminder_service.h"

#include <glib.h>

#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/autostart_entry.h"
#include "core/programs.h"
#include "core/reminder_json.h"
#include "core/small_file.h"
#include "gtk/desktop_notices.h"

namespace qingchuan::gtk {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kStateFile = "reminders.json";

constexpr const char* kSnoozeLabel = "5 分钟后提醒";
constexpr const char* kOpenLabel = "打开";
constexpr const char* kMissedTitle = "错过的提醒";
constexpr const char* kBackgroundTitle = "晴川历会在后台继续提醒";
constexpr const char* kBackgroundBody =
    "窗口已关闭，提醒仍会按时送达。不需要时，可在设置中关闭“关闭窗口后继续在后台提醒”。";
constexpr const char* kQuitLabel = "退出";

// The login entry starts the window part with --background, which hands
// over to the background part at once.
std::string window_program() {
  const fs::path self = core::running_program();
  return core::companion_program(self, core::kWindowProgram).value_or(self).string();
}

// An unreadable or unparsable file yields a default state instead of an error. The file itself
// stays untouched until save() has something different to write.
core::ReminderState load_state(const fs::path& file) {
  const auto read = core::read_small_file(file, core::kMaxStateFileBytes);
  if (!read.problem.empty()) g_warning("ignoring %s: %s", file.c_str(), read.problem.c_str());
  if (!read.bytes) return {};
  auto parsed = core::parse_state(*read.bytes);
  if (const auto* reason = std::get_if<std::string>(&parsed)) {
    g_warning("ignoring %s: %s", file.c_str(), reason->c_str());
    return {};
  }
  return std::get<core::ReminderState>(std::move(parsed));
}

}  // namespace

// state_ is read through state_file_, and saved_ is made from state_, so the class must declare
// the three in that order. saved_ starts as the loaded state, which keeps an unchanged start from
// writing the file.
ReminderService::ReminderService(const core::AppInfo& info, fs::path profile, core::ReminderTiming timing, Hooks hooks)
    : info_(info),
      state_file_(profile / kStateFile),
      autostart_file_(fs::path(g_get_user_config_dir()) / "autostart" / (info.identifier + ".desktop")),
      timing_(timing),
      hooks_(std::move(hooks)),
      state_(load_state(state_file_)),
      saved_(core::serialize_state(state_)),
      timer_([this] { wake(); }),
      sleep_([this](bool sleeping) { on_sleep(sleeping); }) {
  // This can already deliver or report reminders, so the hooks must be usable before the
  // constructor returns.
  wake();
}

// The precise wall clock, as far ahead as a test moved it: time() reads a copy
// that the kernel updates at its tick, which can still show the last second
// when the timer for a minute fires.
std::time_t ReminderService::now_moment() const {
  return static_cast<std::time_t>(g_get_real_time() / G_USEC_PER_SEC) + timing_.clock_offset.count();
}

core::LocalMinute ReminderService::now_minute() const { return core::local_minute_at(now_moment()); }

core::LocalDay ReminderService::today() const { return std::chrono::floor<std::chrono::days>(now_minute()); }

core::BridgeReply ReminderService::answer(std::string_view method, std::string_view params) {
  if (method == "reminders.sync") return sync(params);
  if (method == "reminders.takeDelivered") {
    core::BridgeReply reply{true, core::alarm_list_json(core::take_retired_once(state_))};
    save();
    return reply;
  }
  if (method == "reminders.missedToday") return {true, missed_today_json()};
  return {false, "unknown method: " + std::string(method)};
}

// Parameters that do not parse are refused before anything changes. The reply's "autostart" tells
// what update_autostart() achieved, which may differ from what the page asked for.
core::BridgeReply ReminderService::sync(std::string_view params) {
  auto parsed = core::parse_sync(params);
  if (const auto* reason = std::get_if<std::string>(&parsed)) return {false, *reason};
  // What passed before this call is judged by the list that was in force.
  check();
  core::apply_sync(state_, std::get<core::SyncRequest>(std::move(parsed)));
  wake();
  const bool autostart = update_autostart();
  return {true, json{{"background", state_.background}, {"autostart", autostart}}.dump()};
}

bool ReminderService::keeps_app_running() const { return core::reminds_in_background(state_); }

void ReminderService::explain_background_once() {
  if (state_.notice_shown) return;
  // Set and saved before the notice appears, so a restart does not show it again.
  state_.notice_shown = true;
  save();
  show_notice(
      {kBackgroundTitle, kBackgroundBody, false, false, {{"quit", kQuitLabel}}, [this](const std::string& action) {
         if (action == "quit") hooks_.quit();
       }});
}

void ReminderService::wake() {
  check();
  if (!sleeping_) {
    // Snoozes are compared by the second, alarms in check() by the minute. While the computer
    // sleeps they stay in the state, and the wake() on waking picks them up.
    for (const auto& alarm : core::take_due_snoozes(state_, now_moment())) deliver(alarm, true);
  }
  save();
  plan();
}

void ReminderService::check() {
  // Between "going to sleep" and "woke up" the clock is not to be trusted.
  if (sleeping_) return;
  const auto outcome = core::check(state_, now_minute());
  if (!outcome.missed.empty()) report_missed(outcome.missed);
  if (outcome.due) deliver(*outcome.due, false);
}

// The page is asked first because its answer, inverted, goes into the notice. Invalid UTF-8 in the
// content is replaced, as dump() would otherwise throw. The callback holds its own copy of the
// alarm, since a button may be pressed long after this returns.
void ReminderService::deliver(const core::Alarm& alarm, bool snoozed) {
  const std::string time = core::clock_text(alarm.at);
  const bool page_beeps = hooks_.ask_page(
      "reminders.fired",
      json{
          {"time", time}, {"content", alarm.content}, {"repeat", core::repeat_text(alarm.repeat)}, {"snoozed", snoozed}}
          .dump(-1, ' ', false, json::error_handler_t::replace));
  show_notice({"⏰ " + alarm.content,
               "提醒时间 " + time,
               true,
               !page_beeps,
               {{"default", kOpenLabel}, {"snooze", kSnoozeLabel}},
               [this, alarm](const std::string& action) {
                 if (action != "snooze") return hooks_.open_today();
                 // Counted from the press, not from the alarm: with a snooze of 300 seconds, a
                 // 09:00 alarm put off at 09:03:20 returns at 09:08:20. plan() must follow, or the
                 // timer would still be set for a later moment or for none.
                 core::snooze(state_, alarm, now_moment() + timing_.snooze.count());
                 save();
                 plan();
               }});
}

void ReminderService::report_missed(const std::vector<core::Alarm>& missed) {
  std::string body;
  for (const auto& alarm : missed) {
    if (!body.empty()) body += '\n';
    body += core::clock_text(alarm.at) + ' ' + alarm.content;
  }
  show_notice({kMissedTitle, body, true, false, {{"default", kOpenLabel}}, [this](const std::string&) {
                 hooks_.open_today();
               }});
  // The page gets today's list from the state, not the `missed` argument, so the two can differ,
  // for instance after a sleep past midnight.
  hooks_.ask_page("reminders.missed", missed_today_json());
}

// Picks the earlier of the next alarm and the next snooze. With an alarm at 10:00:00, a snooze at
// 09:58:20 and an offset of 3600 seconds, the timer is armed for 08:58:20 on the real clock.
void ReminderService::plan() {
  if (sleeping_) return timer_.disarm();
  std::optional<std::time_t> next;
  if (const auto minute = core::next_due(state_.alarms, now_minute(), state_.announced))
    next = core::moment_of(*minute);
  if (const auto snoozed = core::next_snooze(state_); snoozed && (!next || *snoozed < *next)) next = *snoozed;
  // The timer runs on the real clock, behind the reminders' by the offset.
  if (next) timer_.arm(*next - timing_.clock_offset.count());
  else timer_.disarm();
}

// wake() calls this every time, so an unchanged state is not written again. After a failed write
// saved_ keeps its old text, and the next call tries once more.
void ReminderService::save() {
  std::string text = core::serialize_state(state_);
  if (text == saved_) return;
  if (const auto failure = core::write_file_atomically(state_file_, text)) {
    g_warning("writing %s: %s", state_file_.c_str(), failure->c_str());
    return;
  }
  saved_ = std::move(text);
}

// Returns whether the entry exists afterwards.
bool ReminderService::update_autostart() {
  const auto current = core::read_small_file(autostart_file_, core::kMaxStateFileBytes).bytes;
  if (!state_.autostart) {
    std::error_code error;
    if (current && !fs::remove(autostart_file_, error)) {
      g_warning("removing %s: %s", autostart_file_.c_str(), error.message().c_str());
      return true;
    }
    return false;
  }
  const auto entry = core::autostart_entry(info_, window_program());
  if (!entry) {
    g_warning("the program's path cannot be written into %s", autostart_file_.c_str());
    return current.has_value();
  }
  // An entry that already has the right text is left alone; one with another program path, say, is
  // rewritten.
  if (current == entry) return true;
  if (const auto failure = core::write_file_atomically(autostart_file_, *entry)) {
    g_warning("writing %s: %s", autostart_file_.c_str(), failure->c_str());
    return current.has_value();
  }
  return true;
}

void ReminderService::on_sleep(bool sleeping) {
  g_message("%s", sleeping ? "the computer is going to sleep" : "the computer woke up");
  if (sleeping) {
    // Everything up to this minute is dealt with; what passes while asleep
    // is reported as missed on waking.
    check();
    // check() does nothing once sleeping_ is set, so both calls come before it.
    save();
    sleeping_ = true;
    timer_.disarm();
    return;
  }
  sleeping_ = false;
  // The flag and the offset must both be up to date before wake() reads the clock.
  timing_.clock_offset += timing_.sleep_adds;  // nothing unless a test asked for it
  wake();
}

std::string ReminderService::missed_today_json() const {
  // The day is read once, so the date and the list agree even at midnight. The list is already
  // JSON text and is joined in as it is; as a json string value it would be quoted.
  const core::LocalDay day = today();
  return std::string(R"({"date":")") + core::day_text(day) + R"(","alarms":)" +
         core::alarm_list_json(core::missed_on(state_, day)) + "}";
}

}  // namespace qingchuan::gtk
