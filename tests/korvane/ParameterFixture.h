// A component with one parameter of each kind, for the parameter and audio
// unit tests: "Level" (float 0..1), "Drive" (float 0..2), "Switch" (bool) and
// "Mode" (int 0..4), each stored in a field of the audio data.
#pragma once

#include "ComponentHarness.h"

#include <gtest/gtest.h>

namespace korvane_test {

// The tests write through a parameter, whose adaptor stores the value in one of these fields, and
// then read the field to see what reached the audio side. ParamComponent creates the ParamAU that
// registers the four parameters, and ParamComponentTest sets both up and keeps pointers to them.
// Bytes stands apart from that path: it builds the chunk a parameter should write or has to read.
struct ParamAudioData : QZ::VANE::COMP::ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    float m_fLevel = 0.0f;
    float m_fDrive = 0.0f;
    bool m_bSwitch = false;
    int m_iMode = 0;
};

// The field is a template argument, so one class serves any field of type T and an instance holds
// no pointer of its own. The cast is static: the data handed in has to be a ParamAudioData.
template <typename T, T ParamAudioData::*Field>
class FieldAdaptor : public QZ::VANE::COMP::ValueAdaptor<T> {
public:
    void onValueChanged(QZ::VANE::COMP::ComponentAudioData* data, const T& real) override
    {
        static_cast<ParamAudioData*>(data)->*Field = real;
    }
    T getRealValue(QZ::VANE::COMP::ComponentAudioData* data) override { return static_cast<ParamAudioData*>(data)->*Field; }
};

// Does the same field access, but takes the range as arguments. With 0..4, as "Mode" has it, a
// normed 0.625 stands for 2.5.
template <typename T, T ParamAudioData::*Field>
class LinearFieldAdaptor : public QZ::VANE::COMP::LinearValueConverter<T> {
public:
    LinearFieldAdaptor(float minimum, float maximum) : QZ::VANE::COMP::LinearValueConverter<T>(minimum, maximum) {}
    void onValueChanged(QZ::VANE::COMP::ComponentAudioData* data, const T& real) override
    {
        static_cast<ParamAudioData*>(data)->*Field = real;
    }
    T getRealValue(QZ::VANE::COMP::ComponentAudioData* data) override { return static_cast<ParamAudioData*>(data)->*Field; }
};

class ParamAU : public QZ::VANE::COMP::AudioComponentAU<ParamAU, ParamAudioData> {
public:
    void registerParameters() override
    {
        // The base registers parameters of its own: "On/Off", which Parameter_test looks up, is
        // not among the four below.
        CompAudioBase::registerParameters();
        m_pLevel = registerParameter<float>(&m_aLevel, "Level", "Lv", QZ::VANE::COMP::CONV::percent, true, false);
        // The one adaptor made with new. The registration test expects kOwnsAdaptor on this
        // parameter and not on "Level", whose adaptor is a member.
        m_pDrive = registerParameter<float>(new LinearFieldAdaptor<float, &ParamAudioData::m_fDrive>(0.0f, 2.0f),
                                            "Drive", "Dr", QZ::VANE::COMP::CONV::zero_to_ten, true, true);
        m_pSwitch = registerParameter<bool>(&m_aSwitch, "Switch", "Sw", QZ::VANE::COMP::CONV::on_off, true, false);
        m_pMode = registerParameter<int>(&m_aMode, "Mode", "Md", nullptr, true, false);
    }
    // Keeps the notices in order of arrival, repeats included, so a test can compare the count
    // before and after a step or look at the last one.
    void onParameterChanged(QZ::VANE::COMP::ParameterBase* parameter) override { m_aChanged.push_back(parameter); }

    static int doBuffer(QZ::VANE::COMP::ComponentAudioData*, QZ::VANE::COMP::AudioSystemData*, int) { return 0; }

    ParamAudioData& internalCopy() { return m_aInternalCopy; }

    // Registered by address, so the unit must stay where it is while its parameters are in use.
    FieldAdaptor<float, &ParamAudioData::m_fLevel> m_aLevel;
    FieldAdaptor<bool, &ParamAudioData::m_bSwitch> m_aSwitch;
    LinearFieldAdaptor<int, &ParamAudioData::m_iMode> m_aMode{0.0f, 4.0f};
    QZ::VANE::COMP::Parameter<float>* m_pLevel = nullptr;
    QZ::VANE::COMP::Parameter<float>* m_pDrive = nullptr;
    QZ::VANE::COMP::Parameter<bool>* m_pSwitch = nullptr;
    QZ::VANE::COMP::Parameter<int>* m_pMode = nullptr;
    std::vector<QZ::VANE::COMP::ParameterBase*> m_aChanged;
};

class ParamComponent : public QZ::VANE::COMP::Component {
public:
    unsigned long getComponentsTableID() const override { return 88000; }
    QZ::VANE::COMP::ComponentAudio* createAudio() override { return new ParamAU(); }
    // The cast holds because createAudio() makes nothing but a ParamAU.
    ParamAU* unit() const { return static_cast<ParamAU*>(getAudio()); }
};

// One ParamComponent outside any rack, its unit and its internal copy; with
// SetUpFully the component has its defaults and runs, as after an insert.
template <bool SetUpFully>
class ParamComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_component = new ParamComponent();
        // Comes before the unit is asked for; the unit and data pointers are read from the
        // configured component.
        configureComponent(m_component, m_db, SetUpFully);
        m_unit = m_component->unit();
        m_data = &m_unit->internalCopy();
    }
    // Runs before the fixture's members are destroyed, so m_db still exists while the component
    // goes.
    void TearDown() override { delete m_component; }

    FakeDatabase m_db;
    ParamComponent* m_component = nullptr;
    ParamAU* m_unit = nullptr;
    ParamAudioData* m_data = nullptr;
};

// Little-endian bytes of a chunk, built by hand.
class Bytes {
public:
    Bytes& s32(int32_t v)
    {
        // Shifting the unsigned value puts the low byte first whatever the machine's own order: 77
        // becomes 4D 00 00 00.
        for (int i = 0; i < 4; ++i)
            m_aBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& u32(uint32_t v) { return s32(static_cast<int32_t>(v)); }
    Bytes& f32(float v)
    {
        uint32_t bits;
        // Copies the bit pattern, so a NaN stays a NaN and 1.0f becomes 00 00 80 3F.
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& u8(uint8_t v)
    {
        m_aBytes.push_back(v);
        return *this;
    }
    Bytes& str(const std::string& s)
    {
        s32(static_cast<int32_t>(s.size()));
        m_aBytes.insert(m_aBytes.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& shortStr(const std::string& s)
    {
        // The length has one byte, so the string may have at most 255 characters; str() uses four
        // bytes instead.
        u8(static_cast<uint8_t>(s.size()));
        m_aBytes.insert(m_aBytes.end(), s.begin(), s.end());
        return *this;
    }
    // A block header; the end position is patched by end().
    size_t begin(int32_t version = 1)
    {
        u32(0xCB566362u).s32(2).s32(version);
        // Offset of the count, 12 bytes into the 20-byte header. The caller passes it to end(),
        // which fills in the two zeros that follow.
        const size_t at = m_aBytes.size();
        s32(0).s32(0);
        return at;
    }
    void end(size_t at, int32_t count)
    {
        patch(at, count);
        // The end is a position counted from the start of the buffer, not a length: an empty block
        // at the start ends at 20, a second one behind it at 40. An outer block must therefore be
        // closed after its inner ones.
        patch(at + 4, static_cast<int32_t>(m_aBytes.size()));
    }
    const std::vector<uint8_t>& bytes() const { return m_aBytes; }

private:
    void patch(size_t at, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_aBytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    }
    std::vector<uint8_t> m_aBytes;
};

} // namespace korvane_test
