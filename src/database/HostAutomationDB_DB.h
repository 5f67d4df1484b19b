// Host automation as the audio engine uses it: the connections between the
// host's automation slots and the rack's parameters are dropped before the
// rack compiles and made again after the new call lists are active; the
// audio class forwards the host's questions about the automatable parameters
// (one per slot) to it. It also receives the framework's reports of
// parameter changes.
#pragma once

#include "src/components/Framework/DatabaseLink_COMP.h"

#include <cstdint>
#include <string>

namespace QZ::AB {
struct ParameterInfo;
}

namespace QZ::VANE::DB {

class HostAutomationDB : public COMP::HostAutomationLink {
public:
    // Removes every connection between slots and parameters.
    virtual void clearHostAutomationConnections() = 0;
    // Assigns the slots again to the automatable parameters of the rack.
    virtual void refreshHostAutomationConnections() = 0;

    // ---- the host's questions, each for one slot
    virtual void getParameterName(uint32_t slot, int32_t maxLength, std::string& name) = 0;
    // Leaves the record alone for an unknown slot.
    virtual void getParameterInfo(uint32_t slot, QZ::AB::ParameterInfo& info) = 0;
    // Normalised 0..1; 0 for a slot without parameter.
    virtual float getParameterValue(uint32_t slot) = 0;
    // Applies the value, limited to 0..1, to the slot's parameter.
    virtual void setParameterValue(uint32_t slot, float value, int32_t reserved1, int32_t reserved2) = 0;
    // Display texts of at most 7 characters.
    virtual void getParameterStepName(uint32_t slot, float value, std::string& text) = 0;
    virtual void getParameterDisplay(uint32_t slot, int32_t reserved, std::string& text) = 0;
    virtual void getParamStringFromVal(uint32_t slot, float value, std::string& text, int32_t maxLength) = 0;
};

} // namespace QZ::VANE::DB
