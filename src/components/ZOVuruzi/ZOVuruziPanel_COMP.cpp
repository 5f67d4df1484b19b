/*
 * Builds the foot controller's audio unit and its panel, and hides the component from construction
 * on.
 */
#include "src/components/ZOVuruzi/ZOVuruziPanel_COMP.h"

#include "src/components/ZOVuruzi/ZOVuruziMidUI_COMP.h"

#include "src/components/ZOVuruzi/ZOVuruziAudio_COMP.h"

namespace QZ::VANE::COMP {

ZOVuruziPanel::ZOVuruziPanel() { setComponentVisible(false); }

ComponentAudio* ZOVuruziPanel::createAudio() { return new ZOVuruziAudio(); }

// The mid and big views call this too, so all views share one panel class.
ComponentUI* ZOVuruziPanel::createSmallUI() { return new ZOVuruziMidUI(); }

} // namespace QZ::VANE::COMP
