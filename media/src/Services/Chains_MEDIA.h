// The three processing chains the program builds, top to bottom.
//  - click-sample chain: the metronome decodes a click once, at the host's
//    rate, in stereo.
//  - playback chain: a tape deck plays a file read ahead on a worker,
//    time-stretched, at the host's rate, looped.
//  - recording chain: a tape deck records at the host's rate, written
//    behind on a worker.
#pragma once

#include "media/src/Services/AudioBlockProcessor_MEDIA.h"
#include "media/src/Services/AudioDecoderStreamAdapter_MEDIA.h"
#include "media/src/Services/AudioDecoderStream_MEDIA.h"
#include "media/src/Services/AudioEncoderStreamAdapter_MEDIA.h"
#include "media/src/Services/AudioEncoderStream_MEDIA.h"
#include "media/src/Services/Decoupler_MEDIA.h"
#include "media/src/Services/Looper_MEDIA.h"
#include "media/src/Services/MonoStereoConverter_MEDIA.h"
#include "media/src/Services/SampleRateConverter_MEDIA.h"
#include "media/src/Services/StretchKitTS_MEDIA.h"
#include "media/src/Services/WriteDecoupler_MEDIA.h"

namespace QZ::MEDIA {

using DecoderEnd = MonoStereoConverter<AudioDecoderStreamAdapter<AudioDecoderStream>>;

using ClickSampleChain = AudioBlockProcessor<SampleRateConverter<DecoderEnd>>;

using PlaybackChain =
    AudioBlockProcessor<Decoupler<StretchKitTS<SampleRateConverter<SimpleLooper<DecoderEnd>>>>>;

using RecordingChain =
    AudioBlockProcessor<WriteDecoupler<SampleRateConverter<AudioEncoderStreamAdapter<AudioEncoderStream>>>>;

} // namespace QZ::MEDIA
