// The page's calls about automatic backups, validated and answered here so
// that the GUI side only hands them to a worker thread:
//   backup.write {json, reason} → {written, name}
//   backup.list                 → [{name, at, readable, counts}], newest first
//   backup.read {name}          → the backup's text
#pragma once

#include <string>
#include <string_view>

#include "core/backup_folder.h"
#include "core/bridge_protocol.h"

namespace qingchuan::core {

/// The largest backup.write envelope: the backup text as a JSON string, which
/// escaping can make at most twice as long, and the rest of the envelope.
inline constexpr std::size_t kMaxBackupMessageBytes = 2 * kMaxBackupBytes + 4096;

/// What the page gets, and a line for the log.
struct BackupAnswer {
  BridgeReply reply;
  std::string log;
};

/// {json: the backup text, reason: "interval" | "close" | "before-import" |
/// "before-restore" | "before-defaults"} and nothing else; answers
/// {"written":true|false,"name":"…"} or the folder's error.
BackupAnswer backup_write(BackupFolder& folder, std::string_view params, const BackupStamp& now);

/// [{"name","at":"2026-08-05T10:10:10","readable":bool,"counts":{…}|null}], newest first.
BackupAnswer backup_list(BackupFolder& folder);

/// {name} and nothing else; answers the text of that backup as a JSON string.
BackupAnswer backup_read(BackupFolder& folder, std::string_view params);

}  // namespace qingchuan::core
