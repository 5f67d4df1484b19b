/*
 * Gives each new record the next index of the by-slot vector as its number.
 */
#include "src/database/HostAutomationDBSlots_DB.h"

namespace QZ::VANE::DB {

HostAutomationDBSlots::AutomatableParameter& HostAutomationDBSlots::append(ComponentsTable type)
{
    AutomatableParameter& record = m_aByType[type].emplace_back();
    record.m_iAutomationNumber = static_cast<int32_t>(m_aBySlot.size());
    // A list keeps its elements in place, so this pointer survives later appends.
    m_aBySlot.push_back(&record);
    return record;
}

const std::list<HostAutomationDBSlots::AutomatableParameter>* HostAutomationDBSlots::ofType(ComponentsTable type) const
{
    const auto it = m_aByType.find(type);
    return it != m_aByType.end() ? &it->second : nullptr;
}

} // namespace QZ::VANE::DB
