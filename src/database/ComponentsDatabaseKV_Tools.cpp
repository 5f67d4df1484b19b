// Category "Tools" of the component registry: the loop machine and the parallel paths.
//
// How a type joins: every row below is one component type, in the order of
// the category's icons in the component box. A new type adds its header
// here and its row; nothing else changes. A class with a static getName() gives its display name through it, so that
// component and registry show the same name.

#include "src/database/ComponentsDatabaseKV_DB.h"

#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/LoopStation/LoopStation_COMP.h"
#include "src/components/Split/SplitA_COMP.h"

namespace QZ::VANE::DB {

void ComponentsDatabaseKV::registerTools()
{
    add<COMP::LoopStation>(COMP::LoopStation::getName(), 53000, 12, 15, 8, 20, "Tools", "LoopStation.cid");
    add<COMP::SplitA>("Split A", 7000, 272, 273, 271, 274, "Tools", "Split.cid");
    add<COMP::CrossOverA>("CrossOver A", 50000, 342, 343, 341, 344, "Tools", "CrossOver.cid");
}

} // namespace QZ::VANE::DB
