/*
 * Makes the analyser's audio unit, which passes to the caller.
 */
#include "src/components/AmpAnalyser/AmpAnalyser_COMP.h"

#include "src/components/AmpAnalyser/AmpAnalyserAU_COMP.h"

namespace QZ::VANE::COMP {

ComponentAudio* AmpAnalyser::createAudio() { return new AmpAnalyserAU(); }

} // namespace QZ::VANE::COMP
