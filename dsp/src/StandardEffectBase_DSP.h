// An effect kernel together with a host-facing parameter list: the base of
// one wrapper class per effect, which implements addParameters.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParameterHandler_DSP.h"

namespace QZ::DSP {

template <class Kernel>
class StandardEffectBase : public Kernel, public ParameterHandler {
public:
    using Kernel::Kernel;
    ~StandardEffectBase() override = default; // the handler frees its parameters

    // Registers the parameters, then initialises the effect.
    bool init() override
    {
        ParameterHandler::init();
        return Kernel::init();
    }

    void deInit() override
    {
        Kernel::deInit();
        ParameterHandler::deInit();
    }

    unsigned getNumParams() const override { return ParameterHandler::getNumParams(); }
    void setParam(unsigned index, float value) override { ParameterHandler::setParam(index, value); }
    float getParam(unsigned index) override { return ParameterHandler::getParam(index); }
    void getParamUnit(unsigned index, std::string& text) override { ParameterHandler::getParamUnit(index, text); }
    void getParamAsString(unsigned index, std::string& text) override
    {
        ParameterHandler::getParamAsString(index, text);
    }
    void setChunk(QZ::GP::Stream& stream) override { ParameterHandler::setChunk(stream); }
    void getChunk(QZ::GP::Stream& stream) override { ParameterHandler::getChunk(stream); }
};

} // namespace QZ::DSP
