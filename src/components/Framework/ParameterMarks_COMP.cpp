/*
 * Both marks return their argument, which must not be null, so a call can be nested in another
 * expression. Other flags keep their state: an action switch stays automatable if it was.
 */
#include "src/components/Framework/ParameterMarks_COMP.h"

#include "src/components/Framework/ParameterBase_COMP.h"

namespace QZ::VANE::COMP {

ParameterBase* markAsLamp(ParameterBase* parameter)
{
    parameter->setFlag(ParameterBase::kSwitch, true);
    parameter->setFlag(ParameterBase::kSaved, false);
    parameter->setFlag(ParameterBase::kAutomatable, false);
    return parameter;
}

ParameterBase* markAsActionSwitch(ParameterBase* parameter)
{
    parameter->setFlag(ParameterBase::kSwitch, true);
    parameter->setFlag(ParameterBase::kNoModulation, true);
    parameter->setFlag(ParameterBase::kSaved, false);
    return parameter;
}

} // namespace QZ::VANE::COMP
