/*
 * Turns a Database into the byte record that tools write to a file. A caller's setUp prepares a
 * fresh Database, its sections are streamed in a fixed order into memory, and a header is then put
 * in front of those bytes. An empty vector stands for a failed set-up, so a caller has to test for
 * it before writing.
 */
#include "tools/tool-states/SettingsRecord.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/Database_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"
#include "src/database/UIDatabaseBase_DB.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace korvane_tools {

namespace DB = QZ::VANE::DB;

namespace {

constexpr size_t kHeaderSize = 56;
constexpr size_t kNameOffset = 24;

} // namespace

std::vector<uint8_t> instanceStateOf(DB::Database& db)
{
    QZ::GP::MemoryStream stream;
    stream.init(QZ::GP::IStorage::eWrite, 0, 4096);
    stream.setByteOrder(QZ::GP::Endian::eLittleEndian);
    for (char c : std::string("KVwithVN"))
        stream.writeU8(static_cast<uint8_t>(c));
    stream.writeU32(1);
    db.save(stream);
    if (DB::UIDatabaseBase* ui = db.getUIDatabase()) {
        ui->save(stream);
    } else {
        // An empty block holds the section's place, so the fixed components still follow a
        // user-interface section.
        DB::ChunkBlockWrite empty(&stream, DB::UIDatabaseBase::kSectionVersion);
        empty.endBlockWrite();
    }
    db.getSoundDatabase()->getRack()->saveFixComponents(stream);
    // Copies up to the write position, not the buffer's capacity, while the stream still exists.
    return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getPos());
}

std::vector<uint8_t> settingsRecordOf(DB::Database& db) { return settingsRecordAround(instanceStateOf(db)); }

std::vector<uint8_t> settingsRecordOfSetUp(const char* tool, const char* kind,
                                           const std::function<bool(DB::Database&)>& setUp)
{
    DB::Database db;
    db.init();
    db.setSampleRate(48000.0f);
    std::vector<uint8_t> record;
    // On failure the record stays empty, and deInit still runs.
    if (setUp(db))
        record = settingsRecordOf(db);
    else
        std::fprintf(stderr, "%s: cannot set up \"%s\"\n", tool, kind);
    db.deInit();
    return record;
}

int writeBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}

std::vector<uint8_t> settingsRecordAround(const std::vector<uint8_t>& state)
{
    std::vector<uint8_t> record(kHeaderSize + state.size(), 0);
    static const char kName[] = "\rplug settings";
    // Leaves out the terminating null: 14 bytes land at 24 to 37, and the rest up to 55 stay zero.
    std::memcpy(record.data() + kNameOffset, kName, sizeof kName - 1);
    // The size counts the header too: a 100-byte state gives 156.
    const auto size = static_cast<uint32_t>(record.size());
    std::memcpy(record.data(), &size, 4);
    std::copy(state.begin(), state.end(), record.begin() + kHeaderSize);
    return record;
}

} // namespace korvane_tools
