// The user's settings files and the controller set-up of the state: a
// controller scheme is written only when its assignments changed since it
// was read (never over a file the plug-in cannot read or did not write,
// never through a link, and told once), and a state's controllers join the
// user's own.
#include "RemoteControlRig.h"
#include "UserMessages.h"
#include "support/SettingsFilesOfEachTest.h"
#include "support/TestSupport.h"

#include "gp/src/Common/Registry_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/database/ChunkBlock_DB.h"
#include "src/database/SettingsFiles_DB.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace korvane_test::SettingsFiles_test {
namespace {

namespace fs = std::filesystem;
using QZ::GP::Registry;

const RealFingerprint kCC8{0x00080201u};
const RealFingerprint kCC9{0x00090201u};

std::string textOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below a folder: path, kind, bytes and modification time.
std::vector<std::string> listing(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        ::lstat(e.path().c_str(), &st);
        std::string entry = e.path().string() + " " + std::to_string(st.st_mode) + " " +
                            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode))
            entry += " " + textOf(e.path());
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The scheme of a rig whose pedal Controller 1 is driven by controller 7.
std::string goodScheme()
{
    RemoteRig rig;
    rig.pedalFor(kCC7);
    const std::vector<uint8_t> bytes = saveToBytes([&](QZ::GP::Stream& s) { rig.layer().save(s); });
    return std::string(bytes.begin(), bytes.end());
}

class SchemeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registry::init("QZ Korvane", "korvane-settings-files"));
        ASSERT_TRUE(QZ::GP::FileTypeManager::init());
        m_aRegistration = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Scheme", "Schemes", "shm", QZ::GP::makeMacMagic("aShm"));
        QZ::GP::FileTypeManager::endRegister(m_aRegistration);
        m_aFolder = freshFolder("settings-files");
    }
    void TearDown() override
    {
        Registry::remove(DB::AELayer::kSchemeKey, Registry::eSetApplication);
        Registry::deInit();
        QZ::GP::FileTypeManager::unregister(m_aRegistration);
        fs::remove_all(m_aFolder);
    }
    void name(const fs::path& path)
    {
        Registry::set(DB::AELayer::kSchemeKey, QZ::GP::FileName::POSIX2HFSPath(path.string()),
                      Registry::eSetApplication);
    }

    QZ::GP::FileTypeManager::RegistrationHandle m_aRegistration{};
    fs::path m_aFolder;
};

TEST_F(SchemeFiles, ASchemeIsWrittenOnlyWhenItsAssignmentsChanged)
{
    const fs::path file = m_aFolder / "mine.shm";
    std::ofstream(file, std::ios::binary) << goodScheme();
    name(file);
    const std::vector<std::string> before = listing(m_aFolder);
    {
        RemoteRig untouched;
        EXPECT_EQ(untouched.layer().getAssignment(kCC7), kController1);
        EXPECT_EQ(untouched.layer().getSchemeFile(), file.string());
    }
    EXPECT_EQ(listing(m_aFolder), before) << "a scheme nobody changed is not written";
    {
        RemoteRig learning;
        learning.pedalFor(kCC8);
    }
    RemoteRig next;
    EXPECT_EQ(next.layer().getAssignment(kCC7), kController1);
    EXPECT_EQ(next.layer().getAssignment(kCC8), kController2) << "the change reached the file";
    EXPECT_EQ(std::distance(fs::directory_iterator(m_aFolder), fs::directory_iterator()), 1) << "no temporary left";
}

// A file the plug-in cannot read as a scheme, or did not write, is never
// written over, whatever the layer learns; nothing is made where the
// preference points at nothing; the user hears of it once.
TEST_F(SchemeFiles, SchemesThePlugInCannotReadAreLeftAsTheyAre)
{
    const std::string good = goodScheme();
    std::string version5 = good;
    version5[0] = 5;
    const std::string wav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"cut short", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << good.substr(0, good.size() - 6); }},
        {"a block damaged", [&](const fs::path& p) {
             std::string damaged = good;
             damaged[4] ^= 0x40; // the pedal block's magic
             std::ofstream(p, std::ios::binary) << damaged;
         }},
        {"version 5", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << version5; }},
        {"interrupted (-1)", [&](const fs::path& p) {
             std::string interrupted = good;
             interrupted.replace(0, 4, "\xFF\xFF\xFF\xFF");
             std::ofstream(p, std::ios::binary) << interrupted;
         }},
        {"empty", [](const fs::path& p) { std::ofstream{p}; }},
        {"a WAV", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << wav; }},
        {"a link to a good scheme", [&](const fs::path& p) {
             std::ofstream(p.parent_path() / "target.shm", std::ios::binary) << good;
             fs::create_symlink(p.parent_path() / "target.shm", p);
         }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"nothing in a missing folder", [](const fs::path&) {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = m_aFolder / std::to_string(++n);
        fs::create_directories(folder);
        const fs::path file = folder / "scheme.shm";
        c.make(file);
        name(std::string(c.what) == "nothing in a missing folder" ? folder / "gone" / "scheme.shm" : file);
        const std::vector<std::string> before = listing(m_aFolder);
        takeUserMessages();
        {
            RemoteRig rig;
            rig.pedalFor(kCC9);
        }
        {
            RemoteRig again;
            again.pedalFor(kCC8);
        }
        EXPECT_EQ(listing(m_aFolder), before) << "nothing written, nothing made";
        const std::vector<std::string> told = takeUserMessages();
        EXPECT_EQ(told.size(), 1u) << "told once";
    }
}

// A state's controllers join the user's: its controls and hardware come
// back, its hardware takes its controls over from the user's, and the
// user's other controls stay.
TEST(ControllerSetUp, AStatesControllersJoinTheUsersOwn)
{
    RemoteRig session;
    session.pedalFor(kCC7); // Controller 1
    session.remote().setRemoteControl(&session.tunerGain(), kController1);
    const std::vector<uint8_t> setUp =
        saveToBytes([&](QZ::GP::Stream& s) { session.remote().saveControllerSetup(s); });

    RemoteRig user;
    user.pedalFor(kCC9);  // Controller 1, driven by other hardware
    user.pedalFor(kCC8);  // Controller 2, which the session does not name
    loadFromBytes(setUp, [&](QZ::GP::Stream& s) { user.remote().loadControllerSetup(s); });
    EXPECT_EQ(user.layer().getAssignment(kCC7), kController1);
    EXPECT_EQ(user.layer().getAssignment(kCC9), DB::kNoAbstractFingerprint);
    EXPECT_EQ(user.layer().getAssignment(kCC8), kController2);
    EXPECT_EQ(user.remote().getFixedAssignments(),
              (DB::RemoteControlDatabase::tAssignments{{kController1, &user.tunerGain()}}));

    // A damaged set-up refuses the state (its trial load throws).
    std::vector<uint8_t> damaged = setUp;
    damaged[DB::ChunkBlock::kHeaderSize + 4] ^= 0x40; // the scheme's first block
    RemoteRig other;
    EXPECT_THROW(loadFromBytes(damaged, [&](QZ::GP::Stream& s) { other.remote().loadControllerSetup(s); }),
                 DB::ChunkBlockError);
}

} // namespace
} // namespace korvane_test::SettingsFiles_test
