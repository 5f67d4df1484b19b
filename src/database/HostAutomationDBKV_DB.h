// The product's host automation: the automatable component types in slot
// order. Changing this order renumbers every slot and breaks stored host
// automation, so new types only ever go at the end.
//
// The slot records are the same for every instance whose registry holds the
// same code for the automatable types and that sees the same rate and
// channels when it numbers its slots: a sample component's names, value
// texts, steps and fresh values come from its type's code alone (no
// preference, preset or file reaches a sample). The process keeps one table
// for each such view and hands it to every later instance.
#pragma once

#include "src/database/HostAutomationDB_DB.h"

#include <span>

namespace QZ::VANE::DB {

class HostAutomationDBKV : public HostAutomationDB {
public:
    void createListOfAvailableComponents(std::list<COMP::Component*>& components) override;

    // The table IDs of the automatable types, in slot order.
    static std::span<const uint32_t> getAutomatableTypes();

protected:
    // One table per process and what its samples are made of and see of an
    // instance (the types' descriptors, the rate and the channels at
    // set-up), formed by the first instance that needs it and kept for the
    // process's life.
    std::shared_ptr<const HostAutomationDBSlots> slotsToNumber() override;
};

} // namespace QZ::VANE::DB
