#include "media/src/Services/Metadata_MEDIA.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace Metadata_threads_test {

using QZ::MEDIA::Metadata;

// A reader stores tags on its worker while the user interface reads them:
// every lookup sees a whole value, never a half-replaced entry.
TEST(MetadataThreads, TagsAreReadWhileAnotherThreadReplacesThem)
{
    Metadata metadata;
    metadata.addMetadata("QZ-TrackName", std::string("take 0"));
    std::thread writer([&] {
        for (int i = 1; i <= 2000; ++i) {
            metadata.addMetadata("QZ-TrackName", "take " + std::to_string(i));
            metadata.addMetadata("QZ-TrackArtist", i);
        }
    });
    int seen = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string name;
        if (metadata.getMetadata("qz-trackname", name)) {
            ASSERT_EQ(name.rfind("take ", 0), 0u);
            ++seen;
        }
        int artist = 0;
        metadata.getMetadata("QZ-TrackArtist", artist);
        ASSERT_GE(artist, 0);
    }
    writer.join();
    EXPECT_EQ(seen, 2000);
    std::string last;
    EXPECT_TRUE(metadata.getMetadata("QZ-TrackName", last));
    EXPECT_EQ(last, "take 2000");
}

}  // namespace Metadata_threads_test
