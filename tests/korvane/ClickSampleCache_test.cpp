// The metronomes of one process share their decoded clicks: a further
// instance at the same rate decodes and resamples nothing, another rate or a
// file changed on disk is decoded anew, and every metronome still plays the
// click it was given.
#include "TapeDeckRig.h"
#include "support/TestSupport.h"

#include "src/components/Metronom/ClickSampleCache_COMP.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/components/Metronom/Metronom_COMP.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ClickSampleCache_test {

using namespace korvane_test;
using QZ::VANE::COMP::ClickSampleCache;
using QZ::VANE::COMP::MetronomAU;

namespace {

class ClickSampleCache_ : public ::testing::Test {
protected:
    ClickSampleCache_()
    {
        if (!QZ::MEDIA::Lib::isInitialized()) {
            QZ::MEDIA::Lib::init(0x14010000, 69);
            m_bStartedMedia = true;
        }
    }
    ~ClickSampleCache_() override
    {
        if (m_bStartedMedia)
            QZ::MEDIA::Lib::deInit();
    }
    static MetronomAU* unitOf(ProductDatabase& db)
    {
        return static_cast<MetronomAU*>(db.getSoundDatabase()->getRack()->getMetronom()->getAudio());
    }
    // Sets the file as the instance's click; the decodes it took.
    static uint64_t decodesToLoad(ProductDatabase& db, const std::string& path)
    {
        const uint64_t before = ClickSampleCache::getDecodeCount();
        QZ::GP::FileName name;
        name.setFullFromSystemPath(path);
        EXPECT_TRUE(unitOf(db)->setClickSample(name));
        return ClickSampleCache::getDecodeCount() - before;
    }
    bool m_bStartedMedia = false;
};

} // namespace

TEST_F(ClickSampleCache_, InstancesAtOneRateShareTheDecodedClickAndAnotherRateOrAChangedFileDecodesAgain)
{
    const std::filesystem::path folder = korvane_test::freshFolder("click-sample-cache");
    const std::string path = (folder / "click.wav").string();
    writeStereoWav(path, std::vector<float>(300, 0.5f), std::vector<float>(300, 0.5f), 44100);

    auto first = std::make_unique<ProductDatabase>(); // 44.1 kHz
    EXPECT_EQ(decodesToLoad(*first, path), 1u);
    auto second = std::make_unique<ProductDatabase>();
    EXPECT_EQ(decodesToLoad(*second, path), 0u);

    // A rate of its own: the second decodes at 48 kHz, a third at 48 kHz
    // takes that block.
    const uint64_t beforeRate = ClickSampleCache::getDecodeCount();
    second->setSampleRate(48000.0f);
    EXPECT_EQ(ClickSampleCache::getDecodeCount() - beforeRate, 1u);
    auto third = std::make_unique<ProductDatabase>();
    third->setSampleRate(48000.0f);
    EXPECT_EQ(decodesToLoad(*third, path), 0u);

    // Rewritten on disk (another length, a later time of change): decoded
    // anew, although instances still hold the old one.
    writeStereoWav(path, std::vector<float>(600, 0.25f), std::vector<float>(600, 0.25f), 44100);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    EXPECT_EQ(decodesToLoad(*first, path), 1u);

    // Once no instance holds a click, the next one decodes it again.
    first.reset();
    second.reset();
    third.reset();
    ProductDatabase fourth;
    EXPECT_EQ(decodesToLoad(fourth, path), 1u);
}

} // namespace ClickSampleCache_test
