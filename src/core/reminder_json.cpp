/*
 * Reads and writes the reminders' JSON: the page's sync request, the state file, and a short alarm
 * list. Both parsers go through parse_json, which bounds the nesting, then check members by name
 * and type, and return either a complete value or a message. The page's alarms are read leniently,
 * with unusable ones dropped, while the state file is read strictly, with one bad entry refusing
 * the whole text. serialize_state must therefore write exactly the shapes that the stored_
 * functions accept.
 */
#include "core/reminder_json.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json_depth.h"

namespace qingchuan::core {

namespace {

using nlohmann::json;

constexpr int kFormatVersion = 1;
// The state written below nests four deep (the object, the snoozed list, a snooze, its alarm), so
// 8 leaves room.
constexpr int kMaxFileDepth = 8;
// page_alarm accepts repeat names it does not know, so their length needs a bound of its own.
constexpr std::size_t kMaxRepeatBytes = 64;

// Serves both directions, known_repeat for reading and repeat_text for writing, so the two cannot
// drift apart. A new Repeat value needs a row here, or it would be written as "daily".
constexpr std::array<std::pair<Repeat, std::string_view>, 4> kRepeatTexts{
    {{Repeat::kDaily, "daily"}, {Repeat::kWeekday, "weekday"}, {Repeat::kWeekend, "weekend"}, {Repeat::kOnce, "once"}}};

std::optional<Repeat> known_repeat(std::string_view text) {
  for (const auto& [repeat, name] : kRepeatTexts) {
    if (name == text) return repeat;
  }
  return std::nullopt;
}

// Parses after the depth check; nothing is thrown.
json parse_json(std::string_view text, int max_depth) {
  // json::parse also returns a discarded value for a syntax error when exceptions are off. Callers
  // catch both cases with one is_object() test.
  if (json_nesting_depth(text) > max_depth) return json(json::value_t::discarded);
  return json::parse(text, nullptr, /*allow_exceptions=*/false);
}

// Refuses unknown keys but does not notice missing ones; callers find those through member() or
// find().
bool has_only(const json& object, std::initializer_list<std::string_view> keys) {
  for (const auto& [key, value] : object.items()) {
    if (std::ranges::find(keys, key) == keys.end()) return false;
  }
  return true;
}

// Returns null both for an absent key and for a value of another type, so callers need one test.
// The pointer leads into `object` and is valid only as long as that lives.
const json* member(const json& object, const char* key, json::value_t type) {
  const auto found = object.find(key);
  if (found == object.end()) return nullptr;
  // Numbers come in three kinds; none of the fields here is a number.
  return found->type() == type ? &*found : nullptr;
}

// One alarm of the page's list: nullopt when it is malformed; an empty
// optional inside when it is well formed but can never go off.
std::optional<std::optional<Alarm>> page_alarm(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const json* time = member(entry, "time", json::value_t::string);
  const json* content = member(entry, "content", json::value_t::string);
  const json* enabled = member(entry, "enabled", json::value_t::boolean);
  const json* repeat = member(entry, "repeat", json::value_t::string);
  if (!time || !content || !enabled || !repeat) return std::nullopt;
  const auto& content_text = content->get_ref<const std::string&>();
  const auto& repeat_name = repeat->get_ref<const std::string&>();
  // Tested before the enabled flag, so an oversized alarm is malformed even when it is switched
  // off.
  if (content_text.size() > kMaxContentBytes || repeat_name.size() > kMaxRepeatBytes) return std::nullopt;
  const auto at = parse_clock(time->get_ref<const std::string&>());
  // A time such as "7:30" is no error here: parse_clock refuses it, and the alarm counts as one
  // that never goes off.
  if (!enabled->get<bool>() || !at) return std::optional<Alarm>{};
  // An unknown repeat name falls back to daily, so the alarm still rings.
  return std::optional<Alarm>{Alarm{*at, content_text, known_repeat(repeat_name).value_or(Repeat::kDaily)}};
}

// stored_alarm reads this back and refuses extra keys, so a key added here must be added to its
// list too.
json alarm_json(const Alarm& alarm) {
  return {{"time", clock_text(alarm.at)}, {"content", alarm.content}, {"repeat", repeat_text(alarm.repeat)}};
}

// One alarm as the state file keeps it: {time, content, repeat}, all valid.
std::optional<Alarm> stored_alarm(const json& entry) {
  if (!entry.is_object() || !has_only(entry, {"time", "content", "repeat"})) return std::nullopt;
  const json* time = member(entry, "time", json::value_t::string);
  const json* content = member(entry, "content", json::value_t::string);
  const json* repeat = member(entry, "repeat", json::value_t::string);
  if (!time || !content || !repeat) return std::nullopt;
  const auto at = parse_clock(time->get_ref<const std::string&>());
  const auto kind = known_repeat(repeat->get_ref<const std::string&>());
  const auto& text = content->get_ref<const std::string&>();
  // Unlike page_alarm, an unknown repeat name or a bad time makes the entry invalid here.
  if (!at || !kind || text.size() > kMaxContentBytes) return std::nullopt;
  return Alarm{*at, text, *kind};
}

// A null list, as member() gives for a missing or mistyped array, fails like a bad entry does. An
// empty array is valid and gives an empty vector.
std::optional<std::vector<Alarm>> stored_alarms(const json* list) {
  if (!list || list->size() > kMaxAlarms) return std::nullopt;
  std::vector<Alarm> alarms;
  for (const auto& entry : *list) {
    auto alarm = stored_alarm(entry);
    if (!alarm) return std::nullopt;
    alarms.push_back(std::move(*alarm));
  }
  return alarms;
}

std::optional<std::vector<Snooze>> stored_snoozes(const json* list) {
  if (!list || list->size() > kMaxAlarms) return std::nullopt;
  std::vector<Snooze> snoozes;
  for (const auto& entry : *list) {
    if (!entry.is_object() || !has_only(entry, {"at", "alarm"})) return std::nullopt;
    const auto at = entry.find("at");
    const auto alarm = entry.find("alarm");
    // The parser stores 5 as an unsigned number and -5 as a signed one. is_number_integer() takes
    // both, which member() with its single type could not; 5.0 is refused.
    if (at == entry.end() || !at->is_number_integer() || alarm == entry.end()) return std::nullopt;
    auto stored = stored_alarm(*alarm);
    if (!stored) return std::nullopt;
    snoozes.push_back({at->get<std::int64_t>(), std::move(*stored)});
  }
  return snoozes;
}

// Passes null through as nullopt, so a missing day and an unreadable one look the same to the
// caller.
std::optional<LocalDay> stored_day(const json* text) {
  return text ? parse_day(text->get_ref<const std::string&>()) : std::nullopt;
}

std::optional<AnnouncedMinutes> stored_announced(const json* record) {
  if (!record || !has_only(*record, {"day", "minutes"})) return std::nullopt;
  const auto day = stored_day(member(*record, "day", json::value_t::string));
  const json* minutes = member(*record, "minutes", json::value_t::array);
  // A day has 1440 minutes, so a longer list would have to contain repeats.
  if (!day || !minutes || minutes->size() > 24 * 60) return std::nullopt;
  std::set<std::chrono::minutes> times;
  for (const auto& minute : *minutes) {
    const auto at = minute.is_string() ? parse_clock(minute.get_ref<const std::string&>()) : std::nullopt;
    if (!at) return std::nullopt;
    // The set merges duplicates and sorts, so the order in the file does not matter.
    times.insert(*at);
  }
  return AnnouncedMinutes{*day, std::move(times)};
}

}  // namespace

std::string_view repeat_text(Repeat repeat) {
  for (const auto& [kind, name] : kRepeatTexts) {
    if (kind == repeat) return name;
  }
  return "daily";
}

// The string alternative of the result is the error message. Missing and mistyped members share
// one message because member() does not tell them apart.
std::variant<SyncRequest, std::string> parse_sync(std::string_view params) {
  const json value = parse_json(params, kMaxFileDepth);
  if (!value.is_object()) return std::string("params must be an object");
  if (!has_only(value, {"alarms", "background", "autostart"})) return std::string("unexpected member in params");
  const json* alarms = member(value, "alarms", json::value_t::array);
  const json* background = member(value, "background", json::value_t::boolean);
  const json* autostart = member(value, "autostart", json::value_t::boolean);
  if (!alarms || !background || !autostart) {
    return std::string("params need alarms (an array), background and autostart (booleans)");
  }
  // Counts every entry sent, including disabled ones that the loop would drop.
  if (alarms->size() > kMaxAlarms) return "at most " + std::to_string(kMaxAlarms) + " alarms";
  SyncRequest request{{}, background->get<bool>(), autostart->get<bool>()};
  for (std::size_t i = 0; i < alarms->size(); ++i) {
    const auto alarm = page_alarm((*alarms)[i]);
    // The index counts from 0, so "alarm 2 is malformed" means the third entry.
    if (!alarm) return "alarm " + std::to_string(i) + " is malformed";
    // The outer optional said the entry is well formed; an empty inner one is skipped without an
    // error. Three alarms with the second switched off give a request with two.
    if (*alarm) request.alarms.push_back(std::move(**alarm));
  }
  return request;
}

std::variant<ReminderState, std::string> parse_state(std::string_view text) {
  // Comes before the parse, so an oversized text costs no parsing work.
  if (text.size() > kMaxStateFileBytes) return std::string("too large");
  const json value = parse_json(text, kMaxFileDepth);
  if (!value.is_object()) return std::string("not a JSON object");
  // `value` is const, and [] on a const object requires the key to exist, hence contains() first.
  const json* version = value.contains("version") ? &value["version"] : nullptr;
  if (!version || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion) {
    return std::string("unknown format version");
  }
  ReminderState state;
  const auto alarms = stored_alarms(member(value, "alarms", json::value_t::array));
  const auto retired = stored_alarms(member(value, "retiredOnce", json::value_t::array));
  const json* missed_record = member(value, "missed", json::value_t::object);
  // Without a missed record both of its parts become nullopt, and the common test below refuses
  // the text.
  const auto missed =
      missed_record ? stored_alarms(member(*missed_record, "alarms", json::value_t::array)) : std::nullopt;
  const auto missed_day =
      missed_record ? stored_day(member(*missed_record, "day", json::value_t::string)) : std::nullopt;
  const auto announced = stored_announced(member(value, "announced", json::value_t::object));
  const json* background = member(value, "background", json::value_t::boolean);
  const json* autostart = member(value, "autostart", json::value_t::boolean);
  const json* notice = member(value, "noticeShown", json::value_t::boolean);
  const auto snoozed = stored_snoozes(member(value, "snoozed", json::value_t::array));
  // Nothing is copied into `state` before every required member has passed. Unknown members at the
  // top level are ignored, unlike those inside an alarm, a snooze or the announced record.
  if (!alarms || !retired || !missed || !missed_day || !announced || !background || !autostart || !notice || !snoozed) {
    return std::string("a member is missing or malformed");
  }
  // The one optional member: absent and null both mean that no check has been recorded, which is
  // how serialize_state writes an empty last_checked. Any other value must be a valid minute text.
  if (const auto found = value.find("lastChecked"); found != value.end() && !found->is_null()) {
    state.last_checked = found->is_string() ? parse_minute(found->get_ref<const std::string&>()) : std::nullopt;
    if (!state.last_checked) return std::string("lastChecked is malformed");
  }
  state.alarms = *alarms;
  state.retired_once = *retired;
  state.missed = *missed;
  state.missed_day = *missed_day;
  state.announced = *announced;
  state.background = background->get<bool>();
  state.autostart = autostart->get<bool>();
  state.notice_shown = notice->get<bool>();
  state.snoozed = *snoozed;
  return state;
}

// Member names and nesting must match what parse_state looks up, since a renamed member would make
// it refuse the file.
std::string serialize_state(const ReminderState& state) {
  const auto list = [](std::span<const Alarm> alarms) {
    json out = json::array();
    for (const auto& alarm : alarms) out.push_back(alarm_json(alarm));
    return out;
  };
  json snoozed = json::array();
  for (const auto& [at, alarm] : state.snoozed) snoozed.push_back({{"at", at}, {"alarm", alarm_json(alarm)}});
  json minutes = json::array();
  for (const auto minute : state.announced.minutes()) minutes.push_back(clock_text(minute));
  const json value = {
      {"version", kFormatVersion},
      {"alarms", list(state.alarms)},
      {"background", state.background},
      {"autostart", state.autostart},
      {"lastChecked", state.last_checked ? json(minute_text(*state.last_checked)) : json(nullptr)},
      {"announced", {{"day", day_text(state.announced.day())}, {"minutes", minutes}}},
      {"retiredOnce", list(state.retired_once)},
      {"missed", {{"day", day_text(state.missed_day)}, {"alarms", list(state.missed)}}},
      {"noticeShown", state.notice_shown},
      {"snoozed", snoozed},
  };
  // Invalid UTF-8 in an alarm's content would make dump() throw by default; the replace handler
  // writes U+FFFD instead. The indent of 1 puts each member on its own line.
  return value.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string alarm_list_json(std::span<const Alarm> alarms) {
  json out = json::array();
  for (const auto& alarm : alarms) out.push_back({{"time", clock_text(alarm.at)}, {"content", alarm.content}});
  // An indent of -1 gives compact text on a single line.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace qingchuan::core
