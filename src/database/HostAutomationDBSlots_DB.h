// The host automation's slot records: for every automatable type its slots
// in order (component and parameter name, value text, the host's
// description), and every slot by number. Formed once from sample
// components, then only read: one table serves every instance that numbers
// the same types from the same samples, on any thread, without a lock.
#pragma once

#include "ab/src/InstrumentTypes_AB.h"
#include "src/components/Framework/Conv_COMP.h"
#include "src/database/ComponentsTable_DB.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace QZ::VANE::DB {

class HostAutomationDBSlots {
public:
    // The description of one slot. The names are copies: the sample
    // components they come from live only while the table is formed.
    struct AutomatableParameter {
        std::string m_sComponentName;
        std::string m_sParameterName;
        int32_t m_iAutomationNumber = 0;
        COMP::ValueToTextFunction m_pValueToText = COMP::CONV::zero_to_ten;
        QZ::AB::ParameterInfo m_aInfo;
    };

    // ---- forming
    // The type's next slot, numbered after every slot before it.
    AutomatableParameter& append(ComponentsTable type);

    // ---- reading
    // The type's slots in slot order; null for a type without slots.
    const std::list<AutomatableParameter>* ofType(ComponentsTable type) const;
    // Null for a slot not numbered.
    const AutomatableParameter* atSlot(uint32_t slot) const
    {
        return slot < m_aBySlot.size() ? m_aBySlot[slot] : nullptr;
    }

private:
    std::map<ComponentsTable, std::list<AutomatableParameter>> m_aByType;
    std::vector<const AutomatableParameter*> m_aBySlot;
};

} // namespace QZ::VANE::DB
