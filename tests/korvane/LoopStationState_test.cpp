// A stored state with a Loop Machine at the tail of the rack (behind a
// volume pedal) keeps loading, and one whose Loop Machine block is damaged
// is refused; host automation names its parameters. The stored state is tests/data/loopmachine/tail-state.bin,
// a settings record as the plug-in stores it; the outside tests load it
// through lilv. KORVANE_WRITE_LOOPSTATION_STATE=1 writes it anew.
#include "AudioClassHost.h"
#include "support/TestSupport.h"

#include "gp/src/Common/MemoryStream_GP.h"
#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "src/database/HostAutomationDB_DB.h"
#include "src/database/Rack_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/SoundDatabase_DB.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace LoopStationState_test {

using namespace korvane_test;
using QZ::VANE::COMP::HeadTailStation;
using QZ::VANE::COMP::LoopStation;

namespace {

// The settings record's header: its size, then the name at 24.
constexpr size_t kRecordHeader = 56;

class ProductAudioClass : public QZ::VANE::AUDIO::KorvaneAudioClassKV {
public:
    using KorvaneAudioClassKV::KorvaneAudioClassKV;
    DB::Database& database() { return *m_pDatabase; }
};

// One instance of the product in a host, muted so edits swap at once.
class Instance {
public:
    Instance() : m_aHost(2, 2)
    {
        m_pClass = new ProductAudioClass(&m_aHost);
        m_aHost.attachInstrument(m_pClass);
        m_aHost.init();
        m_aHost.notifySampleRateChange(44100);
        m_aHost.doMute(true);
    }
    ~Instance() { m_aHost.doMute(false); }
    DB::Rack& rack() { return *m_pClass->database().getSoundDatabase()->getRack(); }
    DB::HostAutomationDB* automation() { return m_pClass->database().getRealTimeControlDB()->getHostAutomationDB(); }
    Component* append(unsigned long id)
    {
        Component* c = m_pClass->database().getComponentsDatabase()->createComponent(static_cast<int>(id));
        rack().appendComponent(c, false, false);
        return c;
    }
    std::vector<uint8_t> settingsRecord()
    {
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eReadWrite, 4096, 1.0f);
        EXPECT_TRUE(m_pClass->getChunk(stream, false));
        std::vector<uint8_t> record(kRecordHeader, 0);
        const auto size = static_cast<uint32_t>(stream.getPos() + kRecordHeader);
        std::memcpy(record.data(), &size, 4);
        const char name[] = "\rplug settings";
        std::memcpy(record.data() + 24, name, sizeof name - 1);
        record.insert(record.end(), stream.getBuffer(), stream.getBuffer() + stream.getPos());
        return record;
    }
    bool load(std::vector<uint8_t> record)
    {
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eRead, record.data() + kRecordHeader, record.size() - kRecordHeader);
        return m_pClass->setChunk(stream);
    }

private:
    TestHost m_aHost;
    ProductAudioClass* m_pClass;
};

std::string storedStatePath()
{
    return korvane_test::testDataPath("loopmachine/tail-state.bin");
}

} // namespace

TEST(LoopStationState, AStoredTailMachineLoadsAndADamagedBlockIsRefused)
{
    if (const char* write = std::getenv("KORVANE_WRITE_LOOPSTATION_STATE"); write != nullptr && *write == '1') {
        Instance maker;
        // The pedal all the way up: the machine records it at full level.
        maker.append(QZ::VANE::COMP::VolumePedal::kTableID)->getAudio()->findParameterByID("Pd")->setValue(1.0f);
        auto* station = static_cast<LoopStation*>(maker.append(LoopStation::kTableID));
        ASSERT_EQ(station->getHeadTailState(), HeadTailStation::eTail);
        const std::vector<uint8_t> record = maker.settingsRecord();
        std::ofstream out(storedStatePath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    }
    std::ifstream in(storedStatePath(), std::ios::binary);
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(stored.size(), kRecordHeader + 16);

    Instance instance;
    ASSERT_TRUE(instance.load(stored));
    ASSERT_EQ(instance.rack().getNumLoopStationsInRack(), 1);
    auto* station = dynamic_cast<LoopStation*>(instance.rack().findOccurrence(DB::eLoopStation, 1));
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->getHeadTailState(), HeadTailStation::eTail);
    ASSERT_NE(station->getPrevItem(), nullptr);
    EXPECT_EQ(station->getPrevItem()->getComponentsTableID(), QZ::VANE::COMP::VolumePedal::kTableID);

    // The record ends with the machine's place word and the section's
    // reserved word: a place of 7 is no place.
    std::vector<uint8_t> damaged = stored;
    uint32_t place = 0;
    std::memcpy(&place, damaged.data() + damaged.size() - 8, 4);
    ASSERT_EQ(place, uint32_t(HeadTailStation::eTail));
    damaged[damaged.size() - 8] = 7;
    Instance other;
    EXPECT_FALSE(other.load(damaged));
    EXPECT_EQ(other.rack().getNumLoopStationsInRack(), 0);
}

TEST(LoopStationState, HostAutomationNamesItsAutomatableParameters)
{
    Instance instance;
    DB::HostAutomationDB* automation = instance.automation();
    ASSERT_NE(automation, nullptr);
    std::set<std::string> names;
    for (uint32_t slot = 0; slot < DB::HostAutomationDB::kNumSlots; ++slot) {
        std::string name;
        automation->getParameterName(slot, 100, name);
        names.insert(name);
    }
    for (const char* name : {"Loop Machine Rec/Play/Dub", "Loop Machine Stop/New", "Loop Machine Undo",
                             "Loop Machine Redo", "Loop Machine Record Volume", "Loop Machine Sync"})
        EXPECT_EQ(names.count(name), 1u) << name;
    EXPECT_EQ(names.count("Loop Machine Play Lamp"), 0u);
}

}  // namespace LoopStationState_test
