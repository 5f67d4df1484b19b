// The plug-in's settings record of a rack built in process: a 56-byte header
// (record size at byte 0, the name "\rplug settings" at byte 24), then the
// instance state "KVwithVN", version 1, the Database's sections, the
// user-interface section (empty without a UI database) and the fixed
// components. Tools write it for tests that hand a state to the plug-in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace QZ::VANE::DB {
class Database;
}

namespace korvane_tools {

// The instance state alone, as the audio class writes it without a bank
// manager.
std::vector<uint8_t> instanceStateOf(QZ::VANE::DB::Database& db);
// The settings record around an instance state.
std::vector<uint8_t> settingsRecordAround(const std::vector<uint8_t>& state);
std::vector<uint8_t> settingsRecordOf(QZ::VANE::DB::Database& db);
// The settings record of a database at 48 kHz that setUp prepares; empty,
// with a message naming the tool and the kind, when setUp fails.
std::vector<uint8_t> settingsRecordOfSetUp(const char* tool, const char* kind,
                                           const std::function<bool(QZ::VANE::DB::Database&)>& setUp);
// Writes the bytes to path: a tool's exit status (1 when it cannot).
int writeBytes(const char* path, const std::vector<uint8_t>& bytes);

} // namespace korvane_tools
