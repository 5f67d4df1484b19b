// The plug-in's settings record of a rack built in process: a 56-byte header
// (record size at byte 0, the name "\rplug settings" at byte 24), then the
// instance state "KVwithVN", version 1, the Database's sections, the
// user-interface section (empty without a UI database) and the fixed
// components. Tools write it for tests that hand a state to the plug-in.
#pragma once

#include <cstdint>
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

} // namespace korvane_tools
