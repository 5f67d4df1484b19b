// The product's host automation: the automatable component types in slot
// order. Changing this order renumbers every slot and breaks stored host
// automation, so new types only ever go at the end.
#pragma once

#include "src/database/HostAutomationDB_DB.h"

#include <span>

namespace QZ::VANE::DB {

class HostAutomationDBKV : public HostAutomationDB {
public:
    void createListOfAvailableComponents(std::list<COMP::Component*>& components) override;

    // The table IDs of the automatable types, in slot order.
    static std::span<const uint32_t> getAutomatableTypes();
};

} // namespace QZ::VANE::DB
