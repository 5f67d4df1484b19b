// The parameter list of a host-facing effect wrapper, with its chunk format:
//   U32 version (1), U32 count, count x { String ID, F32 normalised value }.
#pragma once

#include "dsp/src/EffectParameterBase_DSP.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QZ::GP {
class Stream;
}
namespace QZ::AB {
struct ParameterInfo;
}

namespace QZ::DSP {

class ParameterHandler {
public:
    static constexpr uint32_t kChunkVersion = 1;

    ParameterHandler();
    // Frees every registered parameter still held.
    virtual ~ParameterHandler();

    // The wrapper creates its parameters and registers each with addParameter.
    virtual void addParameters() = 0;

    // Creates an empty list and ID map, then calls addParameters.
    void init();
    // Deletes every parameter in list order and returns to the empty state.
    void deInit();
    // Takes ownership. A second parameter with an ID already present replaces
    // the first in the ID map; both stay in the list.
    void addParameter(EffectParameterBase* parameter);

    unsigned getNumParams() const;
    // Out-of-range indices (a host asking for a slot the effect lacks) are
    // ignored: setters do nothing, getters give 0 or an empty text. A NaN value
    // is ignored; other values are clamped to 0..1.
    void setParam(unsigned index, float value);
    float getParam(unsigned index);
    void getParamName(unsigned index, std::string& text);
    // One character: the low byte of the unit code.
    void getParamUnit(unsigned index, std::string& text);
    void getParamAsString(unsigned index, std::string& text);
    // Fills name (cut to the record's maximum name length), unit text, kind,
    // automatable flag, range, default and number of steps.
    void getParameterInfo(unsigned index, QZ::AB::ParameterInfo& info);

    EffectParameterBase* findParamByID(const char* id) const;
    EffectParameterBase* getParameter(unsigned index) const;

    void resetToDefault();
    void sendParamValues();

    void getChunk(QZ::GP::Stream& stream);
    // A version other than 1 is ignored whole (the stream stays behind the
    // version word). Unknown IDs are skipped. A chunk that ends early or is
    // otherwise unreadable changes nothing and leaves the storage's status
    // failed; returns whether the chunk was applied.
    bool setChunk(QZ::GP::Stream& stream);

private:
    struct tParameterList {
        std::vector<EffectParameterBase*> parameters; // registration order, owned
    };

    static float clampNormalised(float value);

    std::unique_ptr<std::map<std::string, EffectParameterBase*>> m_pIDMap;
    std::unique_ptr<tParameterList> m_pParameterList;
};

} // namespace QZ::DSP
