/*
 * Holds the single definition of the item name that trackers start with.
 */
#include "gp/src/Common/ResourceTracker_GP.h"

namespace QZ::GP::DETAIL {

const char unknownItemName[] = "?";

} // namespace QZ::GP::DETAIL
