// How the B and Mix parts of a parallel path connect their inputs at every
// compile: a pair of inputs takes two outputs of a chosen source component,
// in the source's live audio data (or its unit's internal copy while it is
// not plugged in). A pair without a source reads silence: both pointers are
// cleared, and the buffer function reads silence from cleared inputs.
#pragma once

namespace QZ::VANE::COMP {

class Component;

class SplitConnections {
public:
    // Inputs first and first + 1 of target take outputs output and
    // output + 1 of source; a null source, or one without audio data (or
    // without those outputs), clears both.
    template <class D>
    static void connectPair(D& target, int first, const Component* source, int output)
    {
        sourcePair(source, output, target.m_pInputs[first], target.m_pInputs[first + 1]);
    }
    template <class D>
    static void clearPair(D& target, int first)
    {
        target.m_pInputs[first] = target.m_pInputs[first + 1] = nullptr;
    }

private:
    static void sourcePair(const Component* source, int output, float*& left, float*& right);
};

} // namespace QZ::VANE::COMP
