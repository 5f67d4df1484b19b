// Category "EQ" of the component registry: the equalisers, filters and wah pedals.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/database/ComponentsDatabaseKV_DB.h"

#include "src/components/AutoFilter/AutoFilter_COMP.h"
#include "src/components/CryBaby/CryBaby_COMP.h"
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"
#include "src/components/ProFilter/ProFilter_COMP.h"
#include "src/components/TalkWah/TalkWah_COMP.h"
#include "src/components/Wah/Wah_COMP.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerEQ()
{
    add<COMP::EQ_Shelf>("Shelf EQ", 25000, 263, 264, 262, 157, "EQ", "EQ_Shelf.cid");
    add<COMP::EQ_Param>("Param EQ", 26000, 260, 261, 259, 162, "EQ", "EQ_Parametric.cid");
    add<COMP::EQ_Graphic>("Graphic EQ", 32000, 257, 258, 53, 195, "EQ", "EQ_Graphic.cid");
    add<COMP::ProFilter>(COMP::ProFilter::getName(), 64000, 408, 409, 407, 410, "EQ", "ProFilter.cid");
    add<COMP::AutoFilter>(COMP::AutoFilter::getName(), 47000, 320, 321, 319, 322, "EQ", "AutoFilter.cid");
    add<COMP::Wah>("Wahwah Pedal", 21000, 228, 229, 227, 142, "EQ", "WahWah Pedal.cid");
    add<COMP::TalkWah>("Talk Wah", 22000, 216, 217, 215, 134, "EQ", "Talk Wah.cid");
    add<COMP::CryBaby>("Cry Wah", 71000, 428, 429, 427, 430, "EQ", "Cry Wah.cid");
}

} // namespace QZ::VANE::DB
