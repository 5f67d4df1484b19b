// The five tube amplifier components: their parameter tables and texts, the
// cabinet head they bring, their audio units in the rack harness, the
// Vezavadez's voicing switches and the conversion of its stored gain.
#include "ComponentHarness.h"

#include "src/components/AC30/AC30_COMP.h"
#include "src/components/AC30/AC30AU_COMP.h"
#include "src/components/Bassman/Bassman_COMP.h"
#include "src/components/Bassman/BassmanAU_COMP.h"
#include "src/components/Rectifier/RectifierAU_COMP.h"
#include "src/components/Rectifier/RectifierGainStreamConverter_COMP.h"
#include "src/components/Rectifier/Rectifier_COMP.h"
#include "src/components/Zedo800/Zedo800_COMP.h"
#include "src/components/Zedo800/Zedo800AU_COMP.h"
#include "src/components/Zeruz/Zeruz_COMP.h"
#include "src/components/Zeruz/ZeruzAU_COMP.h"
#include "src/database/ChunkBlock_DB.h"
#include "support/DSPStart.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

struct tRow {
    const char* name;
    const char* id;
    char type; // 'f' float, 'b' bool, 'i' int
    float normedDefault;
    const char* text;
    uint32_t flags; // besides kSaved: kSwitch, kNoModulation, kOwnsConverter
    float start = -1.0f; // the value it starts at when that is not its default
};

struct tAmp {
    const char* label;
    std::function<AmplifierComponent*()> create;
    unsigned long tableID;
    uint32_t forms[3];
    const char* headPreset;
    std::vector<tRow> rows;
};

constexpr uint32_t kSw = ParameterBase::kSwitch;

const std::vector<tAmp>& amps()
{
    static const std::vector<tAmp> all = {
        {"Zeruz", [] { return new Zeruz(); }, 34000, {289, 298, 290}, "Zeruz INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},          {"Bright Volume", "V1", 'f', 0.5f, "5.00", 0},
          {"Warm Volume", "V2", 'f', 0.5f, "5.00", 0},   {"Bass", "B", 'f', 0.5f, "5.00", 0},
          {"Mid", "M", 'f', 0.5f, "5.00", 0},            {"Treble", "T", 'f', 0.5f, "5.00", 0},
          {"Presence", "Pr", 'f', 0.5f, "5.00", 0},      {"Power", "Pw", 'b', 0, "50 Hz", 0},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},    {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},     {"Bias", "Bi", 'f', 0.5f, "5.00", 0}}},
        {"DA Rir", [] { return new AC30(); }, 38000, {61, 94, 95}, "DA Rir INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},             {"Normal Volume", "Vol", 'f', 0, "0.00", 0},
          {"Brilliant Volume", "Br", 'f', 0.5f, "5.00", 0}, {"Treble", "Tb", 'f', 0.5f, "5.00", 0},
          {"Bass", "Bs", 'f', 0.5f, "5.00", 0},             {"Tone Cut", "Tc", 'f', 0, "0.00", 0},
          {"Tremolo Speed", "TSp", 'f', 0.5f, "4.50 Hz", 0}, {"Tremolo Depth", "TDt", 'f', 0, "0.00", 0},
          {"Power", "Hz", 'b', 0, "50 Hz", kSw},            {"Variac", "Vr", 'f', 0.5f, "110 VAC", 0},
          {"Sag", "Sg", 'f', 0.5f, "5.00", 0},              {"Response", "Rsp", 'f', 0.5f, "5.00", 0},
          {"Bias", "Bia", 'f', 0.5f, "5.00", 0}}},
        {"Videdavu", [] { return new Bassman(); }, 62000, {399, 398, 393}, "Videdavu INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},          {"Volume Bright", "VB", 'f', 0.5f, "6.50", 0},
          {"Volume Normal", "VN", 'f', 0.5f, "6.50", 0}, {"Bass", "B", 'f', 0.5f, "6.50", 0},
          {"Mid", "M", 'f', 0.5f, "6.50", 0},            {"Treble", "T", 'f', 0.5f, "6.50", 0},
          {"Presence", "Pr", 'f', 0.5f, "6.50", 0},      {"Power", "Pw", 'b', 0, "50 Hz", kSw},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},    {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},     {"Bias", "Bi", 'f', 0.5f, "5.00", 0}}},
        {"Zedo 800", [] { return new Zedo800(); }, 56000, {359, 358, 353}, "Zedo 800 INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},           {"Pre Amp Volume", "V1", 'f', 0.5f, "5.00", 0},
          {"Master Volume", "V2", 'f', 0.5f, "5.00", 0},  {"Bass", "B", 'f', 0.5f, "5.00", 0},
          {"Mid", "M", 'f', 0.5f, "5.00", 0},             {"Treble", "T", 'f', 0.5f, "5.00", 0},
          {"Presence", "Pr", 'f', 0.5f, "5.00", 0},       {"Power", "Pw", 'b', 0, "50 Hz", 0},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},     {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},      {"Bias", "Bi", 'f', 0.5f, "5.00", 0},
          {"Boost", "Hg", 'b', 0, "off", 0}}},
        {"Vezavadez Amp", [] { return new Rectifier(); }, 16000, {80, 79, 76}, "Vezavadez INIT",
         {{"On/Off", "Pwr", 'b', 0, "on", kSw, 1},
          {"Master", "Mast", 'f', 0.5f, "5.00", 0},
          {"Gain", "Gn", 'f', 0.5f, "5.00", ParameterBase::kOwnsConverter},
          {"Bass", "Bs", 'f', 0.5f, "5.00", 0},
          {"Mid", "Mid", 'f', 0.5f, "5.00", 0},
          {"Treble", "Trb", 'f', 0.5f, "5.00", 0},
          {"Presence", "Prs", 'f', 0.5f, "5.00", 0},
          {"Variac", "Var", 'f', 0.5f, "110 VAC", 0},
          {"Sag", "Sg", 'f', 0.5f, "5.00", 0},
          {"Response", "Rsp", 'f', 0.5f, "5.00", 0},
          {"Clean", "Cl", 'i', 0, "on", kSw | ParameterBase::kNoModulation, 1}, // reads the data's mode
          {"Raw", "Rw", 'i', 0, "off", kSw | ParameterBase::kNoModulation},
          {"Vintage", "Vn", 'i', 0, "off", kSw | ParameterBase::kNoModulation},
          {"Modern", "Md", 'i', 0, "off", kSw | ParameterBase::kNoModulation},
          {"Bias", "Bias", 'f', 0.5f, "5.00", 0},
          {"Power", "Hz", 'b', 1, "60 Hz", kSw}}},
    };
    return all;
}

std::string textOf(ParameterBase* parameter, float normed)
{
    std::string text;
    parameter->getValueToText()(normed, text, parameter->getComponent());
    return text;
}

// A stand-in for the cabinet head: a gain stage under the head's table ID.
class FakeCabinetHead : public GainStageComponent {
public:
    unsigned long getComponentsTableID() const override { return AmplifierComponent::c_uCabinetHeadID; }
};

class Amplifiers : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }

    // Created and set up as the rack's insertion does, outside a rack.
    std::unique_ptr<AmplifierComponent> configured(const tAmp& amp)
    {
        std::unique_ptr<AmplifierComponent> component(amp.create());
        configureComponent(component.get(), m_db, true);
        return component;
    }

    FakeDatabase m_db;
};

[[maybe_unused]] float peak(const std::vector<float>& x)
{
    float m = 0.0f;
    for (float v : x)
        m = std::max(m, std::fabs(v));
    return m;
}

template <class D>
D& liveData(Component* component)
{
    return *static_cast<D*>(component->getAudioDataPointer());
}

} // namespace

TEST_F(Amplifiers, ParameterTables)
{
    for (const tAmp& amp : amps()) {
        auto component = configured(amp);
        ComponentAudio* audio = component->getAudio();
        EXPECT_EQ(audio->getParameterCollection().size(), amp.rows.size()) << amp.label;
        for (const tRow& row : amp.rows) {
            ParameterBase* p = audio->findParameterByName(row.name);
            ASSERT_NE(p, nullptr) << amp.label << ": " << row.name;
            EXPECT_STREQ(p->getShortID(), row.id) << amp.label << ": " << row.name;
            EXPECT_EQ(p->isFloat(), row.type == 'f') << amp.label << ": " << row.name;
            EXPECT_EQ(p->isBool(), row.type == 'b') << amp.label << ": " << row.name;
            EXPECT_EQ(p->isInt(), row.type == 'i') << amp.label << ": " << row.name;
            float normedDefault = -1.0f;
            p->getDefaultValue(normedDefault);
            EXPECT_EQ(normedDefault, row.normedDefault) << amp.label << ": " << row.name;
            EXPECT_EQ(p->getNormedValue(), row.start < 0.0f ? row.normedDefault : row.start) << amp.label << ": " << row.name;
            EXPECT_EQ(textOf(p, p->getNormedValue()), row.text) << amp.label << ": " << row.name;
            EXPECT_TRUE(p->hasFlag(ParameterBase::kSaved)) << amp.label << ": " << row.name;
            EXPECT_FALSE(p->hasFlag(ParameterBase::kOwnsAdaptor)) << amp.label << ": " << row.name;
            for (uint32_t flag : {ParameterBase::kSwitch, ParameterBase::kNoModulation, ParameterBase::kOwnsConverter})
                EXPECT_EQ(p->hasFlag(flag), (row.flags & flag) != 0) << amp.label << ": " << row.name << " flag " << flag;
        }
    }
}

TEST_F(Amplifiers, IdentityAndTexts)
{
    for (const tAmp& amp : amps()) {
        auto component = configured(amp);
        EXPECT_EQ(component->getComponentsTableID(), amp.tableID);
        EXPECT_EQ(component->getSmallUIID(), amp.forms[0]);
        EXPECT_EQ(component->getMidUIID(), amp.forms[1]);
        EXPECT_EQ(component->getBigUIID(), amp.forms[2]);
        EXPECT_STREQ(component->getCabinetHeadPreset(), amp.headPreset);
    }
    const struct {
        size_t amp;
        const char* name;
        float normed;
        const char* text;
    } texts[] = {{1, "Tremolo Speed", 0.0f, "2.00 Hz"}, {1, "Tremolo Speed", 1.0f, "7.00 Hz"},
                 {1, "Variac", 1.0f, "220 VAC"},        {0, "Variac", 0.0f, "  0 VAC"},
                 {2, "Volume Bright", 0.0f, "1.00"},    {2, "Volume Bright", 1.0f, "12.00"},
                 {4, "Gain", 0.999f, "9.99"},           {4, "Gain", 1.0f, "11.00"},
                 {4, "Master", 1.0f, "11.00"},          {3, "Power", 0.5f, "60 Hz"}};
    for (const auto& t : texts) {
        auto component = configured(amps()[t.amp]);
        EXPECT_EQ(textOf(component->getAudio()->findParameterByName(t.name), t.normed), t.text)
            << amps()[t.amp].label << ": " << t.name << " at " << t.normed;
    }
}

TEST_F(Amplifiers, SaveLoadSaveIsIdentical)
{
    for (const tAmp& amp : amps()) {
        auto first = configured(amp);
        ComponentAudio* audio = first->getAudio();
        for (const auto& entry : audio->getParameterCollection()) {
            if (entry.second->isFloat())
                entry.second->setValue(0.3f);
        }
        const std::vector<uint8_t> saved = saveToBytes([&](QZ::GP::Stream& s) { first->save(s); });
        auto second = configured(amp);
        loadFromBytes(saved, [&](QZ::GP::Stream& s) { second->load(s); });
        EXPECT_EQ(saveToBytes([&](QZ::GP::Stream& s) { second->save(s); }), saved) << amp.label;
        float value = 0.0f;
        second->getAudio()->findParameterByName("Bass")->getValue(value);
        EXPECT_FLOAT_EQ(value, 0.3f) << amp.label;
    }
}

TEST_F(Amplifiers, GainConverterWritesVersionTwoAndConvertsOldGains)
{
    RectifierGainStreamConverter converter;
    EXPECT_EQ(converter.getVersion(), 1);
    const std::vector<uint8_t> block = saveToBytes([&](QZ::GP::Stream& s) { converter.save(s); });
    loadFromBytes(block, [](QZ::GP::Stream& s) {
        QZ::VANE::DB::ChunkBlockRead read(&s);
        EXPECT_EQ(read.getItemVersion(), 1);
        EXPECT_EQ(read.getItemCount(), 1);
        int32_t version = 0;
        EXPECT_TRUE(read >> version);
        EXPECT_EQ(version, 2);
        read.endBlockRead();
    });

    auto amp = configured(amps()[4]);
    auto* gain = static_cast<Parameter<float>*>(amp->getAudio()->findParameterByName("Gain"));
    gain->setValue(0.8f);
    const std::vector<uint8_t> current = saveToBytes([&](QZ::GP::Stream& s) { gain->save(s); });
    // An older version wrote the same value without converter data.
    auto zeruz = configured(amps()[0]);
    ParameterBase* plain = zeruz->getAudio()->findParameterByName("Bass");
    plain->setValue(0.8f);
    const std::vector<uint8_t> old = saveToBytes([&](QZ::GP::Stream& s) { plain->save(s); });

    float value = 0.0f;
    loadFromBytes(current, [&](QZ::GP::Stream& s) { gain->load(s); });
    gain->getValue(value);
    EXPECT_FLOAT_EQ(value, 0.8f);
    // Every load starts at version 1: the old value is converted even after
    // a load of this version's data.
    loadFromBytes(old, [&](QZ::GP::Stream& s) { gain->load(s); });
    gain->getValue(value);
    EXPECT_FLOAT_EQ(value, 0.5839416f);
}
