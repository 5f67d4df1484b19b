// The bundle starts on the skin the build compiled into it; without a
// usable container it still starts, with no skin (docs/host.md): copies of
// the built bundle, loaded through lilv.
#include "support/TestSupport.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using korvane_render::RenderHost;

// A copy of the built bundle in its own LV2 path folder; container says
// what becomes of Resources/Korvane.zrc: kept, removed or cut after its
// header and half a record.
enum class eContainer { eKept, eRemoved, eCut };

std::string bundleCopy(const std::string& name, eContainer container)
{
    const fs::path path = korvane_test::freshFolder(name);
    fs::copy(fs::path(KORVANE_LV2_PATH) / "korvane.lv2", path / "korvane.lv2", fs::copy_options::recursive);
    const fs::path zrc = path / "korvane.lv2" / "Resources" / "Korvane.zrc";
    if (container == eContainer::eRemoved)
        fs::remove(zrc);
    else if (container == eContainer::eCut)
        fs::resize_file(zrc, 24 + 6);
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
        {"a container cut inside its first record", eContainer::eCut, true},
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
