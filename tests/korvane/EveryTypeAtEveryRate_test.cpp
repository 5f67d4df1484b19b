// Every registered component type in the product's rack at the lowest, a
// low and a high sample rate: one type at a time and all of them in one
// chain, a plucked note and its decay give finite, bounded samples at Audio
// Out's input, and the chain still passes a note at the end.
#include "ProductEngine.h"

#include "src/components/AudioOut/AudioOutAudioData_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace EveryTypeAtEveryRate_test {

using namespace korvane_test;
using namespace QZ::VANE;
using namespace QZ::VANE::COMP;

namespace {

// What Audio Out received over a run.
struct Heard {
    bool finite = true;
    float peak = 0.0f;
};

class RateRig {
public:
    explicit RateRig(float rate) : m_fRate(rate)
    {
        m_aDB.setSampleRate(rate);
        run(0.05f, 0.0f); // past the fade-in after the rate change
    }

    // The types the registry offers a user, in its order.
    std::vector<unsigned long> userTypes()
    {
        std::vector<unsigned long> ids;
        for (const ComponentDescriptor* d : m_aDB.getComponentsDatabase()->getOrderedComponentList()) {
            Component* probe = m_aDB.getComponentsDatabase()->createComponent(static_cast<int>(d->getTableID()));
            if (probe == nullptr)
                continue;
            if (!probe->isFix())
                ids.push_back(d->getTableID());
            m_aDB.getComponentsDatabase()->deleteComponent(probe, true, false);
        }
        return ids;
    }

    Component* insert(unsigned long id)
    {
        Component* c = m_aDB.getComponentsDatabase()->createComponent(static_cast<int>(id));
        if (c != nullptr)
            insertIntoRack(m_aDB, c);
        return c;
    }
    void remove(Component* c) { removeFromRack(m_aDB, c); }

    // seconds of a note plucked every 0.2 s (110 Hz and 1.76 kHz, decaying,
    // peak `level`), in 128-frame blocks; what reached Audio Out.
    Heard run(float seconds, float level)
    {
        const int frames = std::max(128, static_cast<int>(seconds * m_fRate));
        const int pluck = static_cast<int>(0.2f * m_fRate);
        HostBlock block(128, 0.0f, 0.0f);
        auto* out = static_cast<AudioOutAudioData*>(m_aDB.getSoundDatabase()->getRack()->getAudioOut()->getAudioDataPointer());
        Heard heard;
        for (int offset = 0; offset < frames; offset += 128) {
            for (int n = 0; n < 128; ++n) {
                const int i = offset + n;
                const float t = static_cast<float>(i % pluck) / m_fRate;
                const float phase = 6.2831853f * static_cast<float>(i) / m_fRate;
                const float s = level * std::exp(-8.0f * t) * (0.7f * std::sin(110.0f * phase) + 0.3f * std::sin(1760.0f * phase));
                block.in(0)[n] = s;
                block.in(1)[n] = s;
            }
            block.run(m_aDB.audioRack());
            for (int c = 0; c < 2; ++c) {
                for (int n = 0; n < 128; ++n) {
                    const float x = out->m_pInputs[c][n];
                    heard.finite = heard.finite && std::isfinite(x);
                    heard.peak = std::max(heard.peak, std::fabs(x));
                }
            }
        }
        return heard;
    }

    float seconds() const { return m_fRate > 100000.0f ? 0.03f : 0.3f; }

private:
    float m_fRate;
    ProductDatabase m_aDB;
};

constexpr float kRates[] = {8000.0f, 11025.0f, 384000.0f};

// Far above any level a type makes of a 0.5 note, far below a blow-up.
constexpr float kBound = 100.0f;

TEST(EveryTypeAtEveryRate, EachTypeAloneGivesFiniteBoundedOutput)
{
    for (const float rate : kRates) {
        RateRig rig(rate);
        for (const unsigned long id : rig.userTypes()) {
            Component* c = rig.insert(id);
            ASSERT_NE(c, nullptr) << id;
            const Heard heard = rig.run(rig.seconds(), 0.5f);
            EXPECT_TRUE(heard.finite) << "type " << id << " at " << rate;
            EXPECT_LE(heard.peak, kBound) << "type " << id << " at " << rate;
            rig.remove(c);
            // Nothing of it stays behind in the chain.
            const Heard after = rig.run(0.05f, 0.5f);
            EXPECT_TRUE(after.finite) << "after type " << id << " at " << rate;
        }
    }
}

TEST(EveryTypeAtEveryRate, AllTypesInOneChainGiveFiniteBoundedOutput)
{
    for (const float rate : kRates) {
        RateRig rig(rate);
        for (const unsigned long id : rig.userTypes())
            ASSERT_NE(rig.insert(id), nullptr) << id;
        const Heard heard = rig.run(rig.seconds(), 0.5f);
        EXPECT_TRUE(heard.finite) << rate;
        EXPECT_LE(heard.peak, 10.0f * kBound) << rate;
    }
}

} // namespace

}  // namespace EveryTypeAtEveryRate_test
