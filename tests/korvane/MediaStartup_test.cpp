/*
 * Runs a module's media start-up and shutdown without an application, checking through the stream
 * factory's static look-ups that decoders and an encoder appear and that no registration is left
 * afterwards.
 */
#include "media/src/Init_MEDIA.h"
#include "media/src/Services/AudioStreamFactory_MEDIA.h"
#include "src/Products/Korvane/KorvaneAppModuleBase_APP.h"

#include <gtest/gtest.h>

namespace MediaStartup_test {

using QZ::MEDIA::AudioStreamFactory;

namespace {

// The module's media steps alone.
class MediaModule : public QZ::VANE::APP::KorvaneAppModuleBase {
public:
    // Null is enough here, as the test calls only the two media steps.
    QZ::VANE::APP::KorvaneAppBase* createApplication() override { return nullptr; }
};

} // namespace

TEST(MediaStartup, TheModuleRegistersEveryStreamAndItsEndRemovesThem)
{
    // The library state is static, so a test that left it initialized in this process would stop
    // this one here.
    ASSERT_FALSE(QZ::MEDIA::Lib::isInitialized());
    MediaModule module;
    ASSERT_TRUE(module.mediaInit());
    for (const char* extension : {"wav", "mp3", "ogg", "aif", "aiff"})
        EXPECT_NE(AudioStreamFactory::findDecoder(extension, true), nullptr) << extension;
    // False makes the look-up go by MIME type; true, as above, by file extension.
    for (const char* type : {"audio/mpeg", "audio/x-mpegaudio", "audio/x-ogg", "application/ogg", "application/x-ogg"})
        EXPECT_NE(AudioStreamFactory::findDecoder(type, false), nullptr) << type;
    EXPECT_NE(AudioStreamFactory::findEncoder("wav", true), nullptr);
    module.mediaDeInit(true);
    EXPECT_EQ(AudioStreamFactory::getNumRegistrations(), 0u);
    EXPECT_FALSE(QZ::MEDIA::Lib::isInitialized());
}

}  // namespace MediaStartup_test
