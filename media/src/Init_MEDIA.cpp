/*
 * Starts and stops the media library by registering and unregistering its audio decoders and its
 * encoder. The caller passes the version and flavour it expects, and init compares them with the
 * compiled ones before it registers anything. A second init without a deInit in between is
 * reported as a failed assertion, while a deInit without an init does nothing.
 */
#include "media/src/Init_MEDIA.h"

#include "gp/src/Common/Assertion_GP.h"
#include "media/src/Services/AIFFDecoderStream_MEDIA.h"
#include "media/src/Services/MP3DecoderStream_MEDIA.h"
#include "media/src/Services/OggVorbisDecoderStream_MEDIA.h"
#include "media/src/Services/WaveDecoderStream_MEDIA.h"
#include "media/src/Services/WaveEncoderStream_MEDIA.h"

namespace QZ::MEDIA {

namespace {

constexpr const char* kSourceName = "media/src/Init_MEDIA";
constexpr int kLineDoubleInit = 1;
constexpr int kLineVersion = 2;
constexpr int kLineFlavour = 3;

} // namespace

bool Lib::s_bInitialized = false;

bool Lib::init(int version, int flavour)
{
    if (s_bInitialized)
        GP::Assertion::DoFail(kSourceName, kLineDoubleInit, nullptr);
    if (version != getCompiledVersion())
        GP::Assertion::DoFail(kSourceName, kLineVersion, nullptr);
    if (flavour != getCompiledFlavour())
        GP::Assertion::DoFail(kSourceName, kLineFlavour, nullptr);
    WaveDecoderStream::doRegister();
    MP3DecoderStream::doRegister();
    OggVorbisDecoderStream::doRegister();
    WaveEncoderStream::doRegister();
    AIFFDecoderStream::doRegister();
    s_bInitialized = true;
    return true;
}

void Lib::deInit()
{
    if (!s_bInitialized)
        return;
    // Unregisters in the reverse order of init, so the last registration made is the first undone.
    AIFFDecoderStream::doUnregister();
    WaveEncoderStream::doUnregister();
    OggVorbisDecoderStream::doUnregister();
    MP3DecoderStream::doUnregister();
    WaveDecoderStream::doUnregister();
    s_bInitialized = false;
}

} // namespace QZ::MEDIA
