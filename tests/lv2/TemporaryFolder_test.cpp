// The plug-in's temporary folder seen from outside: korvane-render run as a
// process of its own with private preference, data and temporary folders.
// A dead process's folder never holds up a new instance, and a preference
// that names no usable folder makes nothing where it points.
#include "support/TestSupport.h"
#include "support/WaitUntil.h"
#include "LV2TestKit.h"
#include "ToolStateKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TemporaryFolder_test {

namespace fs = std::filesystem;

namespace {

// The folders one render sees: preferences, data, the system's temporary
// folder.
struct RenderFolders {
    fs::path root, config, data, tmp;
    explicit RenderFolders(const std::string& name)
        : root(korvane_test::freshFolder(name)), config(root / "config"), data(root / "data"), tmp(root / "tmp")
    {
        for (const fs::path& p : {config / "com.quazar.Korvane2", data, tmp})
            fs::create_directories(p);
    }
    // The user's preference file holding string preferences.
    void setPreferences(const std::vector<std::pair<std::string, std::string>>& values) const
    {
        std::ofstream out(config / "com.quazar.Korvane2" / "preferences.txt");
        for (const auto& [key, value] : values)
            out << "s\t" << key << "\t" << value << "\n";
    }
    // The private temporary folder the plug-in makes in tmp.
    fs::path privateFolder() const { return tmp / ("korvane-" + std::to_string(::getuid())); }
};

// A short render in a process of its own, given at most two minutes (a
// render that waits forever is ended); its exit status (124 when it was
// ended) and its standard error.
int renderIn(const RenderFolders& folders, std::string& log)
{
    EXPECT_TRUE(lv2_test::writeWav(folders.root / "in.wav", std::vector<float>(2 * 4800, 0.0f), 2, 48000));
    const fs::path errors = folders.root / "render.log";
    const std::string command = "XDG_CONFIG_HOME='" + folders.config.string() + "' XDG_DATA_HOME='" +
                                folders.data.string() + "' TMPDIR='" + folders.tmp.string() + "' LV2_PATH='" +
                                KORVANE_LV2_PATH + "' timeout 120 '" + KORVANE_RENDER + "' '" +
                                (folders.root / "in.wav").string() + "' '" + (folders.root / "out.wav").string() +
                                "' 2>'" + errors.string() + "' >/dev/null";
    const int status = lv2_test::exitStatusOf(command);
    log = lv2_test::textOf(errors);
    return status;
}

// A folder as a folder preference holds it: the base library's colon form
// of a plain POSIX path ("/a/b" is "Root:a:b:").
std::string folderPreference(const fs::path& folder)
{
    std::string value = "Root" + folder.string();
    std::replace(value.begin(), value.end(), '/', ':');
    return value + ":";
}

// The id of a process that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

// A dead process's folder whose "lock" is a pipe: opening it to test the
// lock would wait for a writer forever.
TEST(TemporaryFolder, APipeNamedLockInADeadProcesssFolderHoldsUpNoInstance)
{
    const RenderFolders folders("tempfolder-fifo");
    const fs::path dead = folders.privateFolder() / (std::to_string(endedProcess()) + "-1");
    fs::create_directories(dead);
    fs::permissions(folders.privateFolder(), fs::perms::owner_all);
    fs::permissions(dead, fs::perms::owner_all);
    ASSERT_EQ(::mkfifo((dead / "lock").c_str(), 0600), 0);
    std::string log;
    EXPECT_EQ(renderIn(folders, log), 0) << log;
    // Not a folder the plug-in made: left as it is.
    EXPECT_TRUE(fs::is_fifo(dead / "lock"));
}

// A render stopped with Ctrl-C, which needs no temporary file, leaves no
// folder of its process behind (one would rest an hour before a later
// process swept it).
TEST(TemporaryFolder, AnInterruptedRenderLeavesNoFolderOfItsOwn)
{
    const RenderFolders folders("tempfolder-interrupted");
    // Twenty minutes of silence (a sparse file): the render is still running
    // when it is stopped.
    {
        constexpr uint32_t kBytes = 48000u * 4u * 1200u;
        const uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                    1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x00, 0xEE, 0x02, 0, 4, 0, 16, 0,
                                    'd', 'a', 't', 'a', 0, 0, 0, 0};
        std::ofstream in(folders.root / "in.wav", std::ios::binary);
        in.write(reinterpret_cast<const char*>(header), sizeof header);
        in.seekp(4);
        const uint32_t riff = kBytes + 36;
        in.write(reinterpret_cast<const char*>(&riff), 4);
        in.seekp(40);
        in.write(reinterpret_cast<const char*>(&kBytes), 4);
    }
    fs::resize_file(folders.root / "in.wav", 44 + 48000ull * 4u * 1200u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", folders.config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", folders.data.c_str(), 1);
        ::setenv("TMPDIR", folders.tmp.c_str(), 1);
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        const std::string in = (folders.root / "in.wav").string(), out = (folders.root / "out.wav").string();
        ::execl(KORVANE_RENDER, KORVANE_RENDER, in.c_str(), out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Rendering: a megabyte of its output is written.
    const auto rendering = [&] {
        std::error_code error;
        return fs::file_size(folders.root / "out.wav.part", error) > (1u << 20) && !error;
    };
    ASSERT_TRUE(test_support::waitUntil(std::chrono::minutes(2), rendering,
                                        test_support::pauseBetweenPolls(std::chrono::milliseconds(1))));
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "stopped while it rendered";
    std::vector<std::string> left;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folders.privateFolder(), error))
        left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST(TemporaryFolder, APreferenceNamingNoUsableFolderMakesNothingThere)
{
    const RenderFolders folders("tempfolder-prefs");
    fs::create_directories(folders.root / "install");
    struct Case {
        const char* key;
        std::string value;
        fs::path mustNotExist;
    };
    const std::vector<Case> cases = {
        {"TempDir", folderPreference(folders.root / "nowhere" / "deeper"), folders.root / "nowhere"},
        {"InstallDir", folderPreference(folders.root / "install"), folders.root / "install" / "Temp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        folders.setPreferences({{c.key, c.value}});
        std::string log;
        ASSERT_EQ(renderIn(folders, log), 0) << log;
        EXPECT_FALSE(fs::exists(c.mustNotExist));
        EXPECT_NE(log.find(std::string("Korvane: the preference \"") + c.key + "\""), std::string::npos) << log;
        EXPECT_TRUE(fs::is_directory(folders.privateFolder())) << "the private folder serves";
    }
}

} // namespace TemporaryFolder_test
