/*
 * Defines the virtual destructor that storages share, out of line.
 */
#include "gp/src/Common/IStorage_GP.h"

namespace QZ::GP {

IStorage::~IStorage() = default;

} // namespace QZ::GP
