// The fixed components' section (its versions and the loop machines block)
// and the fixed-components file that carries their settings from one
// instance to the next.
#include "ProductRack.h"
#include "UserMessages.h"
#include "support/TestSupport.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/database/ChunkBlock_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace FixComponents_test {

using namespace korvane_test;
using namespace QZ::VANE;

namespace {

using QZ::GP::Registry;

class FixComponents : public ::testing::Test {
protected:
    DB::Rack& rack() { return m_db.rack(); }
    std::vector<uint8_t> saveSection(DB::Rack& from)
    {
        return saveToBytes([&](QZ::GP::Stream& s) { EXPECT_TRUE(from.saveFixComponents(s)); });
    }
    void restoreSection(const std::vector<uint8_t>& bytes)
    {
        loadFromBytes(bytes, [&](QZ::GP::Stream& s) { rack().restoreFixComponents(s); });
    }
    // The fixed stand-ins without audio of their own (their "Gain" is what
    // the section carries).
    std::vector<Component*> stateful()
    {
        return {rack().getPlayer(),      rack().getTuner(),         rack().getZOVuruzi(true),
                rack().getStompdesk2(true), rack().getMetronom(),   rack().getSecondPlayer(),
                rack().getPresetVolumeComponent()};
    }
    Component* addLoopStation(int32_t state)
    {
        LoopStationStandIn::s_iNewState = state;
        Component* station = m_db.getComponentsDatabase()->createComponent(LoopStationStandIn::kTableID);
        rack().appendComponent(station, false, false);
        return station;
    }

    FixedRackDatabase m_db;
};

TEST_F(FixComponents, TheSectionCarriesEveryFixedComponentsSettings)
{
    for (Component* c : stateful())
        setGain(c, 0.3f);
    const std::vector<uint8_t> bytes = saveSection(rack());
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 7);
    for (Component* c : stateful())
        setGain(c, 0.9f);
    restoreSection(bytes);
    for (Component* c : stateful())
        EXPECT_FLOAT_EQ(gainOf(c), 0.3f) << c->getComponentName();
}

TEST_F(FixComponents, OlderVersionsReadTheirOwnComponents)
{
    // A version 2 section: audio in, tape deck 1, tuner, ZOVuruzi panel,
    // metronome, audio out.
    FixedRackDatabase writer;
    DB::Rack& w = writer.rack();
    for (Component* c : {w.getPlayer(), w.getTuner(), w.getZOVuruzi(true), w.getMetronom()})
        setGain(c, 0.2f);
    const std::vector<uint8_t> version2 = saveToBytes([&](QZ::GP::Stream& s) {
        s.writeU32(2);
        for (Component* c : {w.getAudioIn(), w.getPlayer(), w.getTuner(), w.getZOVuruzi(true), w.getMetronom(),
                             w.getAudioOut()})
            c->save(s);
    });
    for (Component* c : stateful())
        setGain(c, 0.8f);
    restoreSection(version2);
    for (Component* c : {rack().getPlayer(), rack().getTuner(), rack().getZOVuruzi(true), rack().getMetronom()})
        EXPECT_FLOAT_EQ(gainOf(c), 0.2f);
    for (Component* c : {rack().getSecondPlayer(), rack().getStompdesk2(true), rack().getPresetVolumeComponent()})
        EXPECT_FLOAT_EQ(gainOf(c), 0.8f);

    // A failed write (-1) and unknown versions change nothing.
    for (uint32_t version : {0xFFFFFFFFu, 0u, 1u, 8u}) {
        std::vector<uint8_t> other = saveSection(writer.rack());
        std::memcpy(other.data(), &version, 4);
        restoreSection(other);
        EXPECT_FLOAT_EQ(gainOf(rack().getTuner()), 0.2f) << version;
    }
}

TEST_F(FixComponents, TheLoopMachinesFollowTheCountOfTheBlock)
{
    Component* top = addLoopStation(HeadTailStation::eHead);
    Component* other = addLoopStation(HeadTailStation::eTail);
    setGain(top, 0.1f);
    setGain(other, 0.6f);
    const std::vector<uint8_t> two = saveToBytes([&](QZ::GP::Stream& s) { rack().saveLoopStations(s); });

    // n = 1: the topmost goes, the other reads the first saved state.
    FixedRackDatabase reader;
    const std::vector<uint8_t> one = [&] {
        FixedRackDatabase single;
        LoopStationStandIn::s_iNewState = HeadTailStation::eTail;
        Component* station = single.getComponentsDatabase()->createComponent(LoopStationStandIn::kTableID);
        single.rack().appendComponent(station, false, false);
        setGain(station, 0.45f);
        return saveToBytes([&](QZ::GP::Stream& s) { single.rack().saveLoopStations(s); });
    }();
    loadFromBytes(one, [&](QZ::GP::Stream& s) { rack().loadLoopStations(s); });
    EXPECT_EQ(rack().getNumLoopStationsInRack(), 1);
    EXPECT_FALSE(rack().isComponentInRack(top));
    EXPECT_FLOAT_EQ(gainOf(other), 0.45f);

    // n = 2 into a rack with one: one new loop machine, appended before
    // tape deck 2; both read in chain order.
    loadFromBytes(two, [&](QZ::GP::Stream& s) { rack().loadLoopStations(s); });
    ASSERT_EQ(rack().getNumLoopStationsInRack(), 2);
    Component* added = rack().findOccurrence(DB::eLoopStation, 2);
    EXPECT_EQ(rack().getNextComponent(added, false), rack().getSecondPlayer());
    EXPECT_FLOAT_EQ(gainOf(rack().findOccurrence(DB::eLoopStation, 1)), 0.1f);
    EXPECT_FLOAT_EQ(gainOf(added), 0.6f);
}

TEST_F(FixComponents, ADamagedLoopMachineCountIsBoundedByTheBlock)
{
    std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) {
        DB::ChunkBlockWrite block(&s, 1);
        block << static_cast<int32_t>(0x7FFFFFFF);
        s.writeRaw(std::vector<uint8_t>(96, 0).data(), 96); // room for at most four
        block.endBlockWrite();
    });
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) {
        EXPECT_THROW(rack().loadLoopStations(s), DB::ChunkBlockError); // the zeros are no loop machine
    });
    EXPECT_LE(rack().getNumLoopStationsInRack(), 4);
}

// The file: a preference names it; one instance writes it at its end, the
// next reads it when it adds its fixed components. A preference that names
// anything but a fixed-components file of the plug-in's is refused and what
// it names is left as it is.
std::string textOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FixComponentsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-fix-components"));
        ASSERT_TRUE(QZ::GP::FileTypeManager::init());
        m_aRegistration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Fixed components file", "Fixed components file", "fcf",
                                              QZ::GP::makeMacMagic("aFcF"));
        QZ::GP::FileTypeManager::endRegister(m_aRegistration);
        m_aFolder = freshFolder("fix-components-file");
        m_sPosixPath = (m_aFolder / "settings.fcf").string();
        m_sPath = QZ::GP::FileName::POSIX2HFSPath(m_sPosixPath);
    }
    void TearDown() override
    {
        Registry::remove(DB::Rack::kFixComponentsKey, Registry::eSetApplication);
        Registry::deInit();
        QZ::GP::FileTypeManager::unregister(m_aRegistration);
        std::filesystem::remove_all(m_aFolder);
    }
    // A fixed-components file as an instance writes it, named by the
    // preference.
    void writeDefaultFile()
    {
        FixedRackDatabase maker;
        const std::vector<uint8_t> bytes =
            saveToBytes([&](QZ::GP::Stream& s) { EXPECT_TRUE(maker.rack().saveFixComponents(s)); });
        std::ofstream(m_sPosixPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           std::streamsize(bytes.size()));
        Registry::set(DB::Rack::kFixComponentsKey, m_sPath, Registry::eSetApplication);
    }

    QZ::GP::FileTypeManager::RegistrationHandle m_aRegistration{};
    std::filesystem::path m_aFolder;
    std::string m_sPosixPath;
    std::string m_sPath;
};

TEST_F(FixComponentsFile, TheNextInstanceStartsWithTheSettingsTheLastEndedWith)
{
    writeDefaultFile();
    {
        FixedRackDatabase first;
        setGain(first.rack().getTuner(), 0.15f);
    } // deInit writes the file
    FixedRackDatabase second;
    EXPECT_FLOAT_EQ(gainOf(second.rack().getTuner()), 0.15f);
    EXPECT_FALSE(second.rack().getMetronom()->isComponentVisible());
    EXPECT_EQ(second.numUndos(), 0);
}

// What the preference names stays as it was, and the instance neither asks
// nor writes anything beside it; the refusal is told once.
TEST_F(FixComponentsFile, APreferenceNamingNoFixedComponentsFileIsRefused)
{
    namespace fs = std::filesystem;
    const std::string wav = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a WAV", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << wav; }},
        {"a link to a WAV",
         [&](const fs::path& p) {
             std::ofstream(m_aFolder / "take.wav", std::ios::binary) << wav;
             fs::create_symlink(m_aFolder / "take.wav", p);
         }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"nothing", [](const fs::path&) {}},
        {"an empty file", [](const fs::path& p) { std::ofstream{p}; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_aFolder);
        fs::create_directories(m_aFolder);
        // A name of its own each time: a refusal is told once per value.
        const fs::path named = m_aFolder / ("settings-" + std::to_string(++n) + ".fcf");
        c.make(named);
        Registry::set(DB::Rack::kFixComponentsKey, QZ::GP::FileName::POSIX2HFSPath(named.string()),
                      Registry::eSetApplication);
        const auto listing = [&] {
            std::vector<std::string> names;
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(m_aFolder))
                names.push_back(e.path().string() + (e.is_regular_file() ? ":" + textOf(e.path()) : ""));
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> made = listing();
        takeUserMessages();
        {
            FixedRackDatabase db;
            setGain(db.rack().getTuner(), 0.35f);
            db.ui().m_bWindowOpen = true;
            db.deInit();
            EXPECT_TRUE(db.ui().m_aFolderQuestions.empty()) << "nothing is asked";
        }
        EXPECT_EQ(listing(), made) << "nothing changed beside the preference's file";
        const std::vector<std::string> told = takeUserMessages();
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told.front().find("\"FixComponents\""), std::string::npos) << told.front();
    }
}

} // namespace

}  // namespace FixComponents_test
