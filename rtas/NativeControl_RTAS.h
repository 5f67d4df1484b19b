// One host control: the record the native process describes it with, the
// host's current value and its highlight state. Control c stands for
// automatable parameter c - 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace QZ::RTAS {

class NativeProcess;

// The description of one control, made from the plug-in interface's answers.
struct PlugInControl {
    int32_t controlType = 1;  // 0 discrete, 1 continuous
    int32_t numSteps = 0;
    int32_t priority = 0;
    uint8_t flags = 1;
    int32_t defaultValue = 0; // control value
    std::string nameList;     // NUL-separated names, longest first
    std::string units;
    int32_t orientation = 0;
    int32_t identifier = 0;   // the parameter index
};

class NativeControl {
public:
    NativeControl(const PlugInControl& record, NativeProcess* process);

    void InitMinimalControlSet(const PlugInControl& record);
    // The audio thread (control ports) and the main thread (program
    // changes, the instrument's own writes) both set the value.
    int32_t GetValue() const { return m_iValue.load(std::memory_order_relaxed); }
    void SetValue(int32_t value) { m_iValue.store(value, std::memory_order_relaxed); }
    int32_t GetDefaultValue() const { return m_record.defaultValue; }
    const PlugInControl& getRecord() const { return m_record; }
    // The first name of the list that fits maxLength - 1 characters.
    std::string GetNameOfLength(int32_t maxLength) const;
    // The parameter's display text at the control value, cut to fit
    // maxLength - 1 characters; empty without a process or a parameter.
    std::string GetValueString(int32_t maxLength, int32_t value) const;
    // The control value whose value × 2^-31 is the number of the text; the
    // number is limited to the control's range first, so no value overflows.
    static int32_t ConvertStringToValue(const char* text);
    static bool IsKeyValid(long key);
    bool IsAutomatable() const { return true; }

    int16_t m_sColor = 0;
    int16_t m_sHighlighted = 0;

private:
    PlugInControl m_record;
    NativeProcess* m_pProcess;
    std::atomic<int32_t> m_iValue{0};
};

} // namespace QZ::RTAS
