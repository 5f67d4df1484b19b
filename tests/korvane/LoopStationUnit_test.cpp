// The Loop Machine as a rack component: its parameters (IDs, flags, stamp,
// defaults, texts, adaptors), recording in the rack at the tail, and the fixed section's loop machines block.
#include "LoopTempFiles.h"
#include "ProductEngine.h"
#include "UserMessages.h"

#include "ab/src/SessionFiles_AB.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "media/src/Init_MEDIA.h"
#include "src/components/LoopMachine/LoopMachine_COMP.h"
#include "src/components/LoopStation/LoopStationAU_COMP.h"
#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/components/VolumePedal/VolumePedal_COMP.h"
#include "src/database/Rack_DB.h"
#include "src/database/TempFileManager_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace LoopStationUnit_test {

using namespace korvane_test;
using QZ::VANE::COMP::HeadTailStation;
using QZ::VANE::COMP::LoopStation;
using QZ::VANE::COMP::LoopStationAU;
using QZ::VANE::COMP::LoopStationAudioData;
using QZ::VANE::COMP::ParameterBase;

namespace fs = std::filesystem;

namespace {

// The product's start-up as far as loop files need it: the media library
// and the loop file type.
class LoopFiles {
public:
    LoopFiles()
    {
        // Starts the media library if nobody has yet, and remembers it so that the destructor
        // leaves a library started elsewhere running.
        if (!QZ::MEDIA::Lib::isInitialized()) {
            QZ::MEDIA::Lib::init(0x14010000, 69);
            m_bStartedMedia = true;
        }
        QZ::GP::FileTypeManager::init();
        m_aRegistration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Loop Machine File", "Loop Machine File", "ls",
                                              QZ::GP::makeMacMagic("aLsF"));
        QZ::GP::FileTypeManager::endRegister(m_aRegistration);
    }
    // Undoes the constructor in reverse order: the file type goes first, then the media library if
    // this object started it.
    ~LoopFiles()
    {
        QZ::GP::FileTypeManager::unregister(m_aRegistration);
        if (m_bStartedMedia)
            QZ::MEDIA::Lib::deInit();
    }
    // A copy would hold the same registration handle and flag, so the type would be unregistered
    // and the library shut down twice.
    LoopFiles(const LoopFiles&) = delete;
    LoopFiles& operator=(const LoopFiles&) = delete;

private:
    bool m_bStartedMedia = false;
    QZ::GP::FileTypeManager::RegistrationHandle m_aRegistration;
};

// The loop files in the folder where saved states keep them.
std::vector<fs::path> lastingLoopFiles()
{
    std::vector<fs::path> found;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(QZ::VANE::DB::TempFileManager::lastingFolder(), error))
        if (entry.path().extension() == ".ls")
            found.push_back(entry.path());
    return found;
}

// Runs Loop Machines inside a product rack. A test adds stations, presses their buttons through
// parameters, pushes constant input through the rack with run(), and then reads the result from
// parameters, from the audio data through live(), or from the output level. A press only schedules
// a mode, so a run has to follow before the new mode is in force.
class LoopStationUnit : public ::testing::Test {
protected:
    // Without a component to stand before, the station lands at the tail of the rack. Given the
    // first pedal, it lands at the head.
    LoopStation* addStation(Component* before = nullptr)
    {
        auto* station = static_cast<LoopStation*>(db.getComponentsDatabase()->createComponent(LoopStation::kTableID));
        EXPECT_NE(station, nullptr);
        insertIntoRack(db, station, before);
        // run() waits for the workers of the machines in this list, so a station left out of it
        // could play before its pages are ready.
        stations.push_back(station);
        return station;
    }
    static ParameterBase* param(LoopStation* station, const char* id)
    {
        return station->getAudio()->findParameterByID(id);
    }
    // The pressed value does the work and the release puts the momentary button back. A release
    // without a press changes nothing.
    static void press(LoopStation* station, const char* id)
    {
        param(station, id)->setValue(true);
        param(station, id)->setValue(false);
    }
    static LoopStationAudioData* live(LoopStation* station)
    {
        // The rack is blocked just while the pointer is fetched. Tests call live() again for each
        // use instead of keeping the pointer.
        QZ::VANE::AUDIO::RackBlocker blocker;
        return static_cast<LoopStationAudioData*>(station->getAudioData(blocker));
    }
    // Frames of a constant through the rack in blocks of 128; the left
    // output's mean level. After each block the engine's worker catches up
    // (as it does between a host's blocks), so playback finds its pages.
    float run(int frames, float level)
    {
        double sum = 0.0;
        // frames should be a positive multiple of 128: whole blocks are run, but the sum is
        // divided by frames. For example, 512 gives four blocks and a true mean.
        for (int done = 0; done < frames; done += 128) {
            const StereoRun out = runRack(db, std::vector<float>(128, level), std::vector<float>(128, level));
            // Magnitudes are summed, so samples of opposite sign do not cancel and hide a sounding
            // output.
            for (float v : out.left)
                sum += std::fabs(v);
            for (LoopStation* station : stations) {
                if (LoopStationAudioData* d = live(station); d != nullptr && d->getLoopMachine() != nullptr)
                    d->getLoopMachine()->waitForWorker();
            }
        }
        return float(sum / double(frames));
    }
    static std::string text(ParameterBase* p, float value, Component* component)
    {
        // The starting text is a marker: if it comes back, the converter wrote nothing, which
        // differs from writing an empty text.
        std::string t = "unchanged";
        p->getValueToText()(value, t, component);
        return t;
    }

    // Members are destroyed in reverse order, so the database and its machines are gone before the
    // temporary files' object.
    LoopTempFiles temp; // before the database, whose loop machines make their files
    ProductDatabase db;
    // Plain pointers that this list does not own; destroying the list deletes no station.
    std::vector<LoopStation*> stations;
};

} // namespace

TEST_F(LoopStationUnit, ParametersHaveTheirIDsFlagsStampAndDefaults)
{
    LoopStation* station = addStation();
    // Bits in set must all be present and bits in clear must all be absent. Flags in neither
    // column go unchecked, apart from the saved and adaptor-ownership flags, which are tested for
    // each row.
    struct Row {
        const char* name;
        const char* id;
        bool saved;
        uint32_t set;
        uint32_t clear;
    };
    constexpr uint32_t kButton = ParameterBase::kSwitch | ParameterBase::kMomentary;
    const Row rows[] = {
        {"On/Off", "Pwr", true, 0, 0},
        {"Rec/Play/Dub", "rpd", false, kButton | ParameterBase::kAutomatable, 0},
        {"Stop/New", "sN", false, kButton | ParameterBase::kAutomatable, 0},
        {"Play Lamp", "pl", false, 0, ParameterBase::kAutomatable},
        {"Record Lamp", "rl", false, 0, ParameterBase::kAutomatable},
        {"Overdub Lamp", "ol", false, 0, ParameterBase::kAutomatable},
        {"Is Empty", "iE", false, 0, ParameterBase::kAutomatable},
        {"Beat", "by", false, 0, ParameterBase::kAutomatable},
        {"Undo", "u", false, kButton | ParameterBase::kAutomatable, ParameterBase::kModulatable},
        {"Redo", "r", false, kButton | ParameterBase::kAutomatable, ParameterBase::kModulatable},
        {"Record Volume", "iv", true, ParameterBase::kAutomatable, 0},
        {"Playback Volume", "ov", true, ParameterBase::kAutomatable, 0},
        {"Reverse", "rEv", true, 0, 0},
        {"Multiply Overdub", "Mo", true, 0, 0},
        {"Sync", "sy", true, 0, 0},
        {"Auto Start Record", "aSr", true, ParameterBase::kNoModulation, 0},
        {"Record Pan", "rp", true, 0, 0},
        {"Loop Select", "pAB", true, 0, 0},
        {"Beat Lamp", "_bl", true, 0, ParameterBase::kAutomatable},
    };
    // Comparing the count with the 19 rows catches a parameter that was added without a row, which
    // the loop below could not notice.
    EXPECT_EQ(station->getAudio()->getParameterCollection().size(), std::size(rows));
    for (const Row& row : rows) {
        ParameterBase* p = param(station, row.id);
        // Ends the test on a missing parameter, since the checks below dereference the pointer.
        ASSERT_NE(p, nullptr) << row.id;
        EXPECT_EQ(station->getAudio()->findParameterByName(row.name), p) << row.name;
        const uint32_t flags = p->getFlags();
        EXPECT_EQ((flags & ParameterBase::kSaved) != 0, row.saved) << row.id;
        // Masking and comparing with the same bits demands all of them; a row with 0 here passes
        // whatever the flags are.
        EXPECT_EQ(flags & row.set, row.set) << row.id;
        EXPECT_EQ(flags & row.clear, 0u) << row.id;
        EXPECT_EQ(flags & ParameterBase::kOwnsAdaptor, 0u) << row.id;
        EXPECT_EQ(p->getVersionStamp(), LoopStationAU::kStamp) << row.id;
    }
    // The loop compares against the constant itself and would follow any change to it. The literal
    // pins its value.
    EXPECT_EQ(LoopStationAU::kStamp, 503161124u);
    EXPECT_FLOAT_EQ(param(station, "iv")->getNormedValue(), 0.5f);
    EXPECT_FLOAT_EQ(param(station, "ov")->getNormedValue(), 0.5f);
    EXPECT_FLOAT_EQ(param(station, "rp")->getNormedValue(), 0.5f);
    bool on = false;
    param(station, "Pwr")->getValue(on);
    EXPECT_TRUE(on);
}

TEST_F(LoopStationUnit, TextsOfVolumesButtonsAndLoopSelect)
{
    LoopStation* station = addStation();
    ParameterBase* volume = param(station, "iv");
    EXPECT_EQ(text(volume, 0.0f, station), "-Inf dB");
    EXPECT_EQ(text(volume, 0.5f, station), " +0.0dB");
    EXPECT_EQ(text(volume, 1.0f, station), "+20.0dB");
    // +20 dB is a factor of 10^(20/20) = 10 and 0 dB is a factor of 1, so the middle of the
    // control is unity gain and matches the " +0.0dB" text above.
    EXPECT_NEAR(LoopStationAudioData::convertLinearTo_Inf_0_20dB(1.0f), 10.0f, 1e-3f);
    EXPECT_NEAR(LoopStationAudioData::convertLinearTo_Inf_0_20dB(0.5f), 1.0f, 1e-4f);
    // The value is split at one half, which itself counts as Loop B.
    EXPECT_EQ(text(param(station, "pAB"), 0.5f, nullptr), "Loop B");
    EXPECT_EQ(text(param(station, "pAB"), 0.49f, nullptr), "Loop A");
    for (const char* id : {"rpd", "sN"})
        EXPECT_EQ(text(param(station, id), 0.0f, nullptr), "don't know") << id;
    // Stopped: "New", and the Rec/Play/Dub text is left as it was.
    EXPECT_EQ(text(param(station, "sN"), 0.0f, station), "New");
    // Here the marker from text() comes back, which shows that the converter left its string
    // alone.
    EXPECT_EQ(text(param(station, "rpd"), 0.0f, station), "unchanged");
    press(station, "rpd");
    run(128, 0.25f);
    EXPECT_EQ(text(param(station, "rpd"), 0.0f, station), "Recording");
    EXPECT_EQ(text(param(station, "sN"), 0.0f, station), "Stop");
}

TEST_F(LoopStationUnit, LampsFollowTheMachineAndStoringAdaptorsDifferFromReadingOnes)
{
    LoopStation* station = addStation();
    ParameterBase* recordLamp = param(station, "rl");
    EXPECT_FLOAT_EQ(recordLamp->getNormedValue(), 0.0f);
    EXPECT_FLOAT_EQ(param(station, "iE")->getNormedValue(), 1.0f);
    // Writing a lamp changes nothing.
    recordLamp->setValue(1.0f);
    // The lamp is read from the machine, which is stopped, so the 1 written above does not show.
    EXPECT_FLOAT_EQ(recordLamp->getNormedValue(), 0.0f);
    // A press: scheduled (0.5), then in force (1).
    param(station, "rpd")->setValue(false);
    EXPECT_EQ(live(station)->getScheduledMode(), QZ::VANE::COMP::eLoopStop) << "false alone does nothing";
    press(station, "rpd");
    EXPECT_FLOAT_EQ(recordLamp->getNormedValue(), 0.5f);
    run(128, 0.25f);
    EXPECT_FLOAT_EQ(recordLamp->getNormedValue(), 1.0f);
    // Reading adaptors show the audio data's setting even when it was changed
    // there; storing ones keep what was written.
    live(station)->setAutoStart(true);
    // These calls go past the parameters straight to the audio data, as a change made on that side
    // would.
    live(station)->setMultiplyOverdub(true);
    bool value = false;
    param(station, "aSr")->getValue(value);
    EXPECT_TRUE(value);
    param(station, "Mo")->getValue(value);
    EXPECT_TRUE(value);
    live(station)->setSync(true);
    param(station, "sy")->getValue(value);
    // Sync keeps its own stored value, so the audio data's true does not reach it. value was still
    // true from the checks above, so this also shows that getValue wrote false.
    EXPECT_FALSE(value);
}

TEST_F(LoopStationUnit, AtTheTailItRecordsTheRacksOutput)
{
    auto* pedal = insertComponent<QZ::VANE::COMP::VolumePedal>(db);
    pedal->getAudio()->findParameterByID("Pd")->setValue(1.0f);
    LoopStation* station = addStation();
    EXPECT_EQ(station->getPrevUnFixComp(), pedal);
    EXPECT_EQ(station->getHeadTailState(), HeadTailStation::eTail);
    // The level with the pedal open and nothing recorded is the yardstick for the playback below.
    // The assertion keeps it well above silence, so that half of it means something.
    const float through = run(1024, 0.25f);
    ASSERT_GT(through, 0.05f);
    press(station, "rpd");
    run(20 * 128, 0.25f);
    // The second press ends the recording and starts playback; the block after it brings the
    // switch into force.
    press(station, "rpd");
    run(128, 0.0f);
    // The pedal closes: what the machine recorded after it still sounds.
    pedal->getAudio()->findParameterByID("Min")->setValue(0.0f);
    pedal->getAudio()->findParameterByID("Pd")->setValue(0.0f);
    run(4 * 128, 0.0f);
    // The input is silent and the pedal closed, so whatever sounds here comes from the loop. A
    // pedal placed after the machine would have silenced it.
    const float playing = run(512, 0.0f);
    EXPECT_GT(playing, 0.5f * through);
    // Stopped, the closed pedal silences the input.
    press(station, "sN");
    // The input is back at 0.25, so a quiet output needs both the loop stopped and the closed
    // pedal ahead of the machine. Eight blocks pass before the measured one.
    run(8 * 128, 0.25f);
    EXPECT_LT(run(128, 0.25f), 0.01f);
}

TEST_F(LoopStationUnit, TheFixedSectionKeepsTwoLoopMachinesWithTheirPlaces)
{
    auto* pedal = insertComponent<QZ::VANE::COMP::VolumePedal>(db);
    // Placed before the pedal, this machine becomes the head. The next one, added at the end,
    // becomes the tail.
    LoopStation* head = addStation(pedal);
    LoopStation* tail = addStation();
    ASSERT_EQ(head->getHeadTailState(), HeadTailStation::eHead);
    ASSERT_EQ(tail->getHeadTailState(), HeadTailStation::eTail);
    const std::vector<uint8_t> bytes =
        saveToBytes([&](QZ::GP::Stream& s) { EXPECT_TRUE(db.getSoundDatabase()->getRack()->saveFixComponents(s)); });

    ProductDatabase other;
    DB::Rack& rack = *other.getSoundDatabase()->getRack();
    // Restoring into a second database means that the places can come only from the saved bytes.
    loadFromBytes(bytes, [&](QZ::GP::Stream& s) { rack.restoreFixComponents(s); });
    ASSERT_EQ(rack.getNumLoopStationsInRack(), 2);
    std::vector<int32_t> states;
    // Occurrences are counted from 1 in rack order, so the head is expected first and the tail
    // second.
    for (int n = 1; n <= 2; ++n)
        states.push_back(dynamic_cast<LoopStation*>(rack.findOccurrence(DB::eLoopStation, n))->getHeadTailState());
    EXPECT_EQ(states, (std::vector<int32_t>{HeadTailStation::eHead, HeadTailStation::eTail}));
}

// The user's settings (the fixed-components file) belong to no session: saved
// there, the machine names no loop file; an older such file that names one,
// present or gone, loads no loops and says nothing.
TEST_F(LoopStationUnit, TheUsersSettingsNameNoLoopsAndLoadNone)
{
    // Stays alive for the whole test, because the saves and loads below need the loop file type
    // and the media library.
    const LoopFiles loopFiles;
    insertComponent<QZ::VANE::COMP::VolumePedal>(db)->getAudio()->findParameterByID("Pd")->setValue(1.0f);
    LoopStation* station = addStation();
    run(1024, 0.25f);
    press(station, "rpd");
    run(20 * 128, 0.25f);
    press(station, "rpd");
    run(128, 0.0f);
    // An ordinary save with no settings scope active, so this state names the loops' file. It
    // later plays the part of the older settings file.
    const std::vector<uint8_t> named = saveToBytes([&](QZ::GP::Stream& s) { station->save(s); });
    std::vector<uint8_t> settings;
    {
        // The scope lasts until the closing brace, so just this one save counts as writing the
        // user's settings.
        const QZ::AB::SessionFiles::UserSettings scope;
        settings = saveToBytes([&](QZ::GP::Stream& s) { station->save(s); });
    }
    // The same component data and place word, without the file's flag and
    // name.
    ASSERT_GT(named.size(), settings.size()) << "the state names the loops' file";
    EXPECT_TRUE(std::equal(settings.begin(), settings.end() - 4, named.begin())) << "the settings name none";

    const std::vector<fs::path> files = lastingLoopFiles();
    // One file shows that the settings save added none of its own, and files.front() below needs
    // it to exist.
    ASSERT_EQ(files.size(), 1u);
    // The pass with the file present has to come first, since the second pass deletes it for good.
    for (const bool gone : {false, true}) {
        if (gone)
            fs::remove(files.front());
        // A new database for each pass, so a loop length of 0 cannot be the result of the pass
        // before.
        ProductDatabase other;
        auto* fresh = static_cast<LoopStation*>(other.getComponentsDatabase()->createComponent(LoopStation::kTableID));
        insertIntoRack(other, fresh, nullptr);
        // Empties the message queue, so the check after the load sees that load's messages alone.
        takeUserMessages();
        {
            // Loading needs the scope as well: named does name a file, and it is the scope that
            // keeps the loops from being loaded.
            const QZ::AB::SessionFiles::UserSettings scope;
            loadFromBytes(named, [&](QZ::GP::Stream& s) { fresh->load(s); });
        }
        EXPECT_EQ(live(fresh)->getCurrentLoopLength(), 0u) << "no loops loaded; gone: " << gone;
        EXPECT_TRUE(takeUserMessages().empty()) << gone;
    }
}

}  // namespace LoopStationUnit_test
