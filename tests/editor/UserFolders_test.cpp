// What the plug-in leaves in a user's home: a render, and an editor session
// that records a tape deck take and saves its state, run under a private
// HOME (no XDG folders set, as on a fresh account) write exactly into the
// folders the README's "Where your things live" lists, and what it says
// goes when the programs end is gone.
#include "UiHostRun.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace UserFolders_test {

namespace fs = std::filesystem;

// The folders of the README's list: the first fenced block of the section
// "Where your things live", each line a folder, two blanks, what it holds.
// "~" is the home folder, "$TMPDIR" the temporary folder, "<uid>" the
// user's number.
std::vector<fs::path> listedFolders(const fs::path& home, const fs::path& tmp)
{
    std::ifstream readme(fs::path(KORVANE_SOURCE_DIR) / "README.md");
    std::vector<fs::path> folders;
    bool inSection = false;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line.find("Where your things live") != std::string::npos;
            continue;
        }
        if (!inSection)
            continue;
        if (line.rfind("```", 0) == 0) {
            if (inBlock)
                break;
            inBlock = true;
            continue;
        }
        if (!inBlock || line.empty())
            continue;
        std::string folder = line.substr(0, line.find("  "));
        const auto replace = [&](const std::string& from, const std::string& to) {
            if (const size_t at = folder.find(from); at != std::string::npos)
                folder.replace(at, from.size(), to);
        };
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        replace("<uid>", std::to_string(::getuid()));
        replace("$TMPDIR", tmp.string());
        if (folder.rfind("~/", 0) == 0)
            folder = (home / folder.substr(2)).string();
        folders.push_back(fs::path(folder).lexically_normal());
    }
    return folders;
}

bool isWithin(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Runs a command with the private home and temporary folder and no XDG
// folders of the user's; its exit status.
int runAtHome(const fs::path& home, const fs::path& tmp, const std::string& command, const fs::path& log)
{
    const std::string line = "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" + home.string() + "' TMPDIR='" +
                             tmp.string() + "' LV2_PATH='" + (editor_test::buildFolder() / "lv2").string() +
                             "' DISPLAY=" + uia_test::XvfbServer::shared().getDisplayName() +
                             " ASAN_OPTIONS=detect_leaks=0 " + command + " >'" + log.string() + "' 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UserFolders : public editor_test::UiHostTest {};

TEST_F(UserFolders, ARenderAndAnEditorSessionWithATakeWriteOnlyWhereTheReadmeSays)
{
    const fs::path root = korvane_test::freshFolder("user-folders");
    const fs::path home = root / "home";
    const fs::path tmp = home / "tmp";
    const fs::path work = root / "work";
    fs::create_directories(tmp);
    fs::create_directories(work);
    const std::vector<fs::path> listed = listedFolders(home, tmp);
    ASSERT_FALSE(listed.empty()) << "no folder list in the README";

    const fs::path render = editor_test::buildFolder() / "tools" / "render" / "korvane-render";
    ASSERT_EQ(runAtHome(home, tmp, "'" + render.string() + "' --demo '" + (work / "take.wav").string() + "'",
                        work / "render.log"),
              0)
        << fileText(work / "render.log");
    // The editor open, the head deck recording for two seconds, the state
    // saved at the end: the take is named by it.
    const std::string session = "'" + editor_test::uiHostProgram().string() + "' --input '" +
                                editor_test::quietSineWav().string() + "' --seconds 3 --save-state '" +
                                (work / "session.ttl").string() +
                                "' --at '0.3:set:TapeDeck 1 Record=1' --at '0.4:set:TapeDeck 1 Play=1'"
                                " --at '2.4:set:TapeDeck 1 Stop=1'";
    ASSERT_EQ(runAtHome(home, tmp, session, work / "session.log"), 0) << fileText(work / "session.log");

    std::set<fs::path> made;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        const fs::path path = entry.path().lexically_normal();
        if (entry.is_directory())
            made.insert(path);
        else
            files.push_back(path);
    }
    for (const fs::path& folder : listed)
        EXPECT_TRUE(made.count(folder)) << folder << " is listed but was not made";
    for (const fs::path& folder : made) {
        const bool accounted = folder == tmp || std::any_of(listed.begin(), listed.end(), [&](const fs::path& l) {
                                   return folder == l || isWithin(l, folder) || isWithin(folder, l);
                               });
        EXPECT_TRUE(accounted) << folder << " was made but is not in the README's list";
    }
    bool take = false;
    for (const fs::path& file : files) {
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const fs::path& l) { return isWithin(file, l); }))
            << file << " lies in no folder of the README's list";
        // What the README says goes when the programs end: their temporary
        // folders. What it keeps: the take the saved state names (a take no
        // state named would go too).
        EXPECT_FALSE(isWithin(file, tmp)) << file << " outlived its program";
        take = take || file.extension() == ".wav";
    }
    EXPECT_TRUE(take) << "the take the saved state names is not kept";
}

}  // namespace UserFolders_test
