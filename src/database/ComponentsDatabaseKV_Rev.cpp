// Category "Reverb & Delay" of the component registry: the reverbs and delays.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/components/DidavuRiredud/DidavuRiredud_COMP.h"
#include "src/components/QM5Delay/QM5Delay_COMP.h"
#include "src/components/SpringReverb/SpringReverb_COMP.h"
#include "src/components/StudioReverb/StudioReverb_COMP.h"
#include "src/database/ComponentsDatabaseKV_DB.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerRev()
{
    add<COMP::SpringReverb>("Spring Reverb", 27000, 213, 214, 212, 166, "Reverb & Delay", "Spring Reverb.cid");
    add<COMP::StudioReverb>("Studio Reverb", 33000, 232, 233, 231, 234, "Reverb & Delay", "Studio Reverb.cid");
    add<COMP::QM5Delay>("Delay", 23000, 204, 205, 203, 147, "Reverb & Delay", "Quad Delay.cid");
    add<COMP::DidavuRiredud>("DidavuRiredud", 36000, 301, 302, 300, 303, "Reverb & Delay", "Psyche Delayic.cid");
}

} // namespace QZ::VANE::DB
