// A parameter with a typed value (float, bool or int), its default and the
// adaptor that carries the value into the component's audio data.
#pragma once

#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Framework/StreamValueConverter_COMP.h"
#include "src/components/Framework/ValueAdaptor_COMP.h"

#include <atomic>
#include <type_traits>

namespace QZ::VANE::COMP {

template <typename T>
class Parameter : public ParameterBase {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, int>,
                  "parameters are float, bool or int");

public:
    Parameter(const char* displayName, const char* shortID, Component* owner);
    ~Parameter() override;

    // Write path: the argument converted to T (round half to even for bool
    // and int), clamped into the adaptor's range, offset by the modulation,
    // stored into the audio data, reported and announced.
    void setValue(float value) override { writeValue(fromFloat(value)); }
    void setValue(bool value) override { writeValue(fromBool(value)); }
    void setValue(int value) override { writeValue(fromInt(value)); }
    // Read path: the value in effect without the applied modulation.
    void getValue(float& value) override { value = toFloat(readValue()); }
    void getValue(bool& value) override { value = toBool(readValue()); }
    void getValue(int& value) override { value = toInt(readValue()); }
    float getNormedValue() override;
    void updateInternalValue() override;
    void setNormedValue(float normed) override;
    void setNormedValueFromHost(float normed) override;
    void save(QZ::GP::Stream& stream) override;
    void load(QZ::GP::Stream& stream) override;
    void setDefaultValue(float value) override { applyDefault(fromFloat(value)); }
    void setDefaultValue(bool value) override { applyDefault(fromBool(value)); }
    void setDefaultValue(int value) override { applyDefault(fromInt(value)); }
    void getDefaultValue(float& value) override { value = toFloat(m_aDefault); }
    void getDefaultValue(bool& value) override { value = toBool(m_aDefault); }
    void getDefaultValue(int& value) override { value = toInt(m_aDefault); }
    void sendValueToAudioEngine() override;
    void sendDefaultValueToAudioEngine() override;
    bool isFloat() const override { return std::is_same_v<T, float>; }
    bool isInt() const override { return std::is_same_v<T, int>; }
    bool isBool() const override { return std::is_same_v<T, bool>; }

    // Registration: the adaptor and the real range it spans.
    void setAdaptor(ValueAdaptor<T>* adaptor);
    ValueAdaptor<T>* getAdaptor() const { return m_pAdaptor; }
    // Installs a stream converter; the parameter owns it with kOwnsConverter.
    void setStreamConverter(StreamValueConverter<T>* converter, bool owns);
    StreamValueConverter<T>* getStreamConverter() const { return m_pStreamConverter; }

    T getCachedValue() const { return m_aCachedValue.load(std::memory_order_relaxed); }
    T getLowestValue() const { return m_aLowest; }
    T getHighestValue() const { return m_aHighest; }
    float getAppliedOffset() const { return m_fAppliedOffset.load(std::memory_order_relaxed); }

    // The conversions between the value types.
    static T fromFloat(float value);
    static T fromBool(bool value);
    static T fromInt(int value);
    static float toFloat(T value);
    static bool toBool(T value);
    static int toInt(T value);
    // Equality as the write path tests it (float: closer than 1e-20).
    static bool same(T a, T b);

private:
    T readValue();
    // The value of a normalised one (without an adaptor, the float itself).
    T fromNormed(float normed) const;
    // silent: the change is not reported to host automation.
    void writeValue(T value, bool silent = false);
    void applyDefault(T value);
    // Takes a value over: caches it, stores it into the audio data and
    // reports it (with toAudioData, unless silent or kSilent), notifies the
    // component, marks the panels.
    void commitValue(T value, bool toAudioData, bool silent = false);
    // Normalises the value, adds the modulation offset, clamps the sum and
    // stores it into the audio data. Callers bracket it in a write span.
    void sendToAudioData(T value);
    // A value whose normalised form lies outside 0..1 (or is not a number)
    // becomes the nearest end of the range.
    T limitToRange(T value) const;

    // Written by whichever thread writes the parameter last.
    std::atomic<T> m_aCachedValue;
    T m_aDefault;
    T m_aLowest;
    T m_aHighest;
    ValueAdaptor<T>* m_pAdaptor;
    StreamValueConverter<T>* m_pStreamConverter;
    std::atomic<float> m_fAppliedOffset;
    // Writes through the parameter begun and ended (any thread): a poll that
    // finds them unequal, or the begun count moved while it read, leaves the
    // difference it saw to the writer.
    std::atomic<uint32_t> m_uWritesBegun;
    std::atomic<uint32_t> m_uWritesEnded;
};

extern template class Parameter<float>;
extern template class Parameter<bool>;
extern template class Parameter<int>;

} // namespace QZ::VANE::COMP
