// The bundle starts on the skin the build compiled into it; without a
// usable container it still starts, with no skin (docs/host.md): copies of
// the built bundle, loaded through lilv.
#include "support/TestSupport.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace BundleSkin_test {

namespace {

namespace fs = std::filesystem;
using korvane_render::RenderHost;

// A copy of the built bundle in its own LV2 path folder; container says
// whether Resources/Korvane.zrc is kept or removed.
enum class eContainer { eKept, eRemoved };

std::string bundleCopy(const std::string& name, eContainer container)
{
    const fs::path path = korvane_test::freshFolder(name);
    // Links to the built files, a copy of the resources.
    const fs::path built = fs::path(KORVANE_LV2_PATH) / "korvane.lv2";
    fs::create_directories(path / "korvane.lv2" / "Resources");
    for (const auto& item : fs::directory_iterator(built))
        if (item.is_regular_file())
            fs::create_symlink(item.path(), path / "korvane.lv2" / item.path().filename());
    fs::copy(built / "Resources", path / "korvane.lv2" / "Resources");
    const fs::path zrc = path / "korvane.lv2" / "Resources" / "Korvane.zrc";
    if (container == eContainer::eRemoved)
        fs::remove(zrc);
    return path.string();
}

} // namespace

TEST(BundleSkin, StartsWithTheBuiltContainerAndWithoutAUsableOne)
{
    struct Case {
        const char* name;
        eContainer container;
        bool starts;
    };
    const Case cases[] = {
        {"the built container", eContainer::eKept, true},
        {"no container", eContainer::eRemoved, true},
    };
    const char* previous = std::getenv("LV2_PATH");
    const std::string restore = previous ? previous : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("LV2_PATH", bundleCopy(std::string("bundle-skin-") + std::to_string(int(c.container)), c.container).c_str(),
                 1);
        RenderHost host;
        std::string error;
        EXPECT_EQ(host.load(RenderHost::kStereoURI, 48000, 512, error), c.starts) << error;
    }
    if (previous)
        ::setenv("LV2_PATH", restore.c_str(), 1);
    else
        ::unsetenv("LV2_PATH");
}

}  // namespace BundleSkin_test
