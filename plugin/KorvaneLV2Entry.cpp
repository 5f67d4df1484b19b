// The bundle's exported entry points: LV2's descriptor lookup and the
// description the Turtle generator reads. Loading the bundle registers the
// effect types and the process factory with the host library; the start-up
// and shutdown entries run around every instance. The descriptors carry the
// program-state extension (KorvaneProgramStateLV2.h).
#include "gp/src/Common/Assertion_GP.h"
#include "plugin/KorvaneDescribe.h"
#include "plugin/KorvaneParameterTexts.h"
#include "plugin/KorvaneProgramStateLV2.h"
#include "platform/hostlib/HostLibLV2.h"
#include "rtas/NativeProcessGroup_RTAS.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "src/Products/Korvane/Startup_APP.h"

#include <lv2/core/lv2.h>

namespace {

void registerWithHostLibrary()
{
    static const bool registered = [] {
        // Inside a host's process a failed internal check refuses the call
        // in progress; it never ends the host.
        QZ::GP::Assertion::setHosted(true);
        const QZ::RTAS::NativeProcessGroup group;
        QZ::HOSTLIB::HostLib::setEffectTypes(group.CreateEffectTypes());
        QZ::HOSTLIB::HostLib::setFactory(korvane_lv2::newNotedProcess, __qz_rtas_startup, __qz_rtas_shutdown);
        QZ::RTAS::NativeProcess::setParameterTexts(korvane_lv2::parameterTexts());
        return true;
    }();
    (void)registered;
}

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    registerWithHostLibrary();
    return korvane_lv2::descriptor(index);
}

extern "C" LV2_SYMBOL_EXPORT int korvane_lv2_describe(KorvaneEmitType emitType, KorvaneEmitControl emitControl,
                                                      void* context)
{
    registerWithHostLibrary();
    std::vector<QZ::HOSTLIB::ControlDescription> controls;
    if (!QZ::HOSTLIB::HostLib::describeControls(controls))
        return 0;
    for (const QZ::HOSTLIB::EffectType& t : QZ::HOSTLIB::HostLib::getEffectTypes())
        emitType(context, t.uri.c_str(), QZ::HOSTLIB::channelsOfStemFormat(t.inputStem),
                 QZ::HOSTLIB::channelsOfStemFormat(t.outputStem));
    for (const QZ::HOSTLIB::ControlDescription& c : controls) {
        std::vector<const char*> labels;
        for (const std::string& label : c.stepLabels)
            labels.push_back(label.c_str());
        const KorvaneControl control = {c.index,
                                        c.name.c_str(),
                                        c.units.c_str(),
                                        c.group.c_str(),
                                        float(c.defaultValue),
                                        c.numSteps,
                                        c.discrete ? 1 : 0,
                                        labels.data(),
                                        uint32_t(labels.size()),
                                        c.stepsAreChoices ? 1 : 0,
                                        int32_t(c.twoState)};
        emitControl(context, &control);
    }
    return 1;
}
