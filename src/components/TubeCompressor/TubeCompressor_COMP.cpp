/*
 * Supplies the compressor component's audio side, a new unit for each call.
 */
#include "src/components/TubeCompressor/TubeCompressor_COMP.h"

#include "src/components/TubeCompressor/TubeCompressorAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* TubeCompressor::createAudio() { return new TubeCompressorAU(); }

} // namespace QZ::VANE::COMP
