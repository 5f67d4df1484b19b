// One commit gives one bundle wherever it is built: the files the build
// writes into the bundle (the factory bank, the metronome's clicks, the
// cabinet head presets, the Turtle files with the factory presets read
// through the bundle itself) come out the same bytes when written again into
// a bundle in another folder, at another time. korvane.so itself names its
// sources relative to the source and build folders (release builds).
#include "support/TestSupport.h"
#include "ToolStateKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace ReproducibleBundle_test {

namespace fs = std::filesystem;

namespace {

// The files of a bundle that the build writes (the others it links or
// copies), by their paths inside it.
bool isWritten(const fs::path& relative)
{
    const std::string top = relative.begin()->string();
    return top == "Presets" || top == "Metronome Content" || top == "Templates" || relative.extension() == ".ttl";
}

// The written files of a bundle with their bytes.
std::map<std::string, std::string> writtenFilesOf(const fs::path& bundle)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(bundle))
        if (const fs::path relative = fs::relative(entry.path(), bundle); entry.is_regular_file() && isWritten(relative))
            files[relative.string()] = lv2_test::textOf(entry.path());
    return files;
}

std::string quoted(const fs::path& path) { return korvane_test::shellWord(path.string()); }

} // namespace

TEST(ReproducibleBundle, TheBuildsFilesWrittenAgainIntoABundleElsewhereAreTheSameBytes)
{
    const fs::path folder = korvane_test::freshFolder("reproducible-bundle");
    const fs::path built = fs::path(KORVANE_LV2_PATH) / "korvane.lv2";
    const fs::path bundle = folder / "elsewhere" / "lv2" / "korvane.lv2";
    // The program and what the build copies unchanged (skin, texts), as
    // links; everything the build writes is written anew below.
    fs::create_directories(bundle);
    for (const auto& entry : fs::recursive_directory_iterator(built)) {
        const fs::path relative = fs::relative(entry.path(), built);
        if (isWritten(relative))
            continue;
        if (entry.is_directory()) {
            fs::create_directories(bundle / relative);
        } else {
            std::error_code error;
            fs::create_hard_link(entry.path(), bundle / relative, error);
            if (error)
                fs::copy_file(entry.path(), bundle / relative);
        }
    }
    const fs::path home = folder / "home";
    for (const char* part : {"config", "data", "tmp"})
        fs::create_directories(home / part);
    const std::string environment = "ASAN_OPTIONS=detect_leaks=0 HOME=" + quoted(home) +
                                    " XDG_CONFIG_HOME=" + quoted(home / "config") +
                                    " XDG_CONFIG_DIRS=" + quoted(home / "config") +
                                    " XDG_DATA_HOME=" + quoted(home / "data") +
                                    " XDG_DATA_DIRS=" + quoted(home / "data") + " TMPDIR=" + quoted(home / "tmp") +
                                    " env -u SOURCE_DATE_EPOCH ";
    const std::string log = " 2>>" + quoted(folder / "stderr.txt") + " >/dev/null";
    for (const std::string& command :
         {quoted(KORVANE_FACTORY_BANK_TOOL) + " " + quoted(KORVANE_FACTORY_BANK_DESCRIPTION) + " " +
              quoted(bundle / "Presets" / "Factory.bnk"),
          quoted(KORVANE_METRONOME_CLICKS_TOOL) + " --write " + quoted(bundle / "Metronome Content"),
          quoted(KORVANE_HEAD_PRESETS_TOOL) + " " + quoted(bundle / "Templates"),
          quoted(KORVANE_LV2_TTL_TOOL) + " " + quoted(bundle / "korvane.so") + " " + quoted(bundle)})
        ASSERT_EQ(lv2_test::exitStatusOf(environment + command + log), 0)
            << command << "\n" << lv2_test::textOf(folder / "stderr.txt");

    const std::map<std::string, std::string> expected = writtenFilesOf(built), got = writtenFilesOf(bundle);
    ASSERT_GE(expected.size(), 6u); // three Turtle files, the bank, two clicks and more
    for (const auto& [file, bytes] : expected) {
        const auto found = got.find(file);
        if (found == got.end())
            ADD_FAILURE() << file << " was not written";
        else
            EXPECT_TRUE(found->second == bytes) << file << " differs";
    }
    EXPECT_EQ(got.size(), expected.size());
}

} // namespace ReproducibleBundle_test
