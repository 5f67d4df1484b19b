// The window demos asked for a picture on a display write what they show
// and end by themselves, as a user running them for a screenshot expects.
#include "PngFile.h"
#include "support/DemoProcess.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace DemoScreenshots_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(DemoScreenshots, OnADisplayEachDemoWritesItsPictureAndEnds)
{
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    if (!server.isRunning())
        GTEST_SKIP() << server.getFailure();
    const fs::path build = fs::read_symlink("/proc/self/exe").parent_path();
    for (const char* name : {"uia-demo", "xgl-demo"}) {
        const fs::path program = build / "tools" / name / name;
        ASSERT_TRUE(fs::exists(program)) << program;
        const fs::path picture = build / (std::string(name) + "-ends.png");
        fs::remove(picture);
        korvane_test::DemoProcess demo(server.getDisplayName(), {program.string(), "--screenshot", picture.string()});
        EXPECT_TRUE(demo.waitForLine("ready")) << name;
        EXPECT_EQ(demo.waitForExit(10s), 0) << name << " did not end by itself";
        // What the demo draws: its pattern or its controls, never one colour.
        editor_test::Png png;
        ASSERT_TRUE(editor_test::readPng(picture, png)) << "no picture at " << picture;
        const std::set<uint32_t> colours(png.pixels.begin(), png.pixels.end());
        EXPECT_GT(colours.size(), 3u) << name << " wrote a picture of nothing drawn";
    }
}

}  // namespace DemoScreenshots_test
