// Modulation sources: value limits and registration through the audio unit.
#include "EngineFixture.h"

#include "src/components/Framework/ControllerRateComponentAU_COMP.h"
#include "src/components/Framework/Modulator_COMP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Modulator_test {

using namespace korvane_test;
using namespace QZ::VANE::COMP;

namespace {

// NaN goes to the lower limit, -1, and does not get through to the modulation sums; infinities go
// to the limit of their sign.
TEST(Modulator, ValuesAreLimitedToMinusOneToOne)
{
    const struct {
        float in;
        float out;
    } cases[] = {{0.0f, 0.0f},
                 {0.5f, 0.5f},
                 {1.7f, 1.0f},
                 {-3.0f, -1.0f},
                 {-1.0f, -1.0f},
                 {std::nanf(""), -1.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f},
                 {-std::numeric_limits<float>::infinity(), -1.0f}};
    Modulator m;
    EXPECT_EQ(m.getValue(), 0.0f);
    EXPECT_EQ(m.getOwnerComponent(), nullptr);
    EXPECT_TRUE(m.getName().empty());
    for (const auto& c : cases) {
        m.setValue(c.in);
        EXPECT_EQ(m.getValue(), c.out) << c.in;
    }
}

// A modulation source that only runs at control rate.
struct SourceAudioData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
    int m_iTicks = 0;
};

// Passes its own type to the base, which can then reach the static onControlRate without a virtual
// call. The order of registration fixes each modulator's index in the list.
class SourceAU : public ControllerRateComponentAU<SourceAU, SourceAudioData> {
public:
    void registerModulators() override
    {
        registerModulator(&m_aTrigger, "Input Trigger", "IT");
        registerModulator(&m_aSecond, "Second", "S2");
    }
    static void onControlRate(ComponentAudioData* data, AudioSystemData*)
    {
        // The cast holds because this unit names SourceAudioData as its data type in the base
        // class.
        auto* d = static_cast<SourceAudioData*>(data);
        ++d->m_iTicks;
        (*d->getModulators())[0]->setValue(2.0f); // written through the list, limited
    }
    Modulator m_aTrigger;
    Modulator m_aSecond;
};

class SourceComponent : public Component {
public:
    unsigned long getComponentsTableID() const override { return 66001; }
    ComponentAudio* createAudio() override { return new SourceAU(); }
    // Valid because createAudio builds nothing but a SourceAU.
    SourceAU* unit() const { return static_cast<SourceAU*>(getAudio()); }
};

// Follows one source through its life in a rack: inserted, run, switched off and on, and removed.
TEST(Modulator, RegisteredRunAtControlRateAndSwitchWithoutFade)
{
    TestDatabase db;
    insertIntoRack(db, new HostInComponent());
    auto* source = new SourceComponent();
    insertIntoRack(db, source);
    SourceAU* unit = source->unit();
    EXPECT_EQ(unit->m_aTrigger.getName(), "Input Trigger");
    EXPECT_EQ(unit->m_aTrigger.getID(), "IT");
    EXPECT_EQ(unit->m_aTrigger.getOwnerComponent(), source);
    ASSERT_EQ(unit->getModulators().size(), 2u);
    EXPECT_EQ(unit->getModulators()[1], &unit->m_aSecond);
    // Inserted: the modulators are known to the matrix.
    FakeModulation& matrix = db.control().m_aModulation;
    // Insertion alone registers both modulators; the test never calls the matrix itself.
    EXPECT_EQ(matrix.m_aModulators.size(), 2u);
    // Only in the controller-rate list; a buffer component skips it.
    EXPECT_EQ(db.audioRack().getActiveCallLists().m_aControllerRateList.size(), 1u);
    // The one entry left here is the host in, since the source has no work at buffer rate.
    EXPECT_EQ(db.audioRack().getActiveCallLists().m_aBufferList.size(), 1u);
    EXPECT_EQ(source->getPrevComponent(false)->getComponentsTableID(), 2000u);

    HostBlock block(256, 0.0f, 0.0f);
    block.run(db.audioRack(), 0, 256);
    auto* live = static_cast<SourceAudioData*>(source->getAudioDataPointer());
    // 256 frames are two control periods of 128, so two ticks.
    EXPECT_EQ(live->m_iTicks, 2);
    EXPECT_EQ(unit->m_aTrigger.getValue(), 1.0f);

    // Switched off: suspended at the next control period, no fade, not run.
    // The matrix hears of the suspension from the main thread's idle.
    source->getAudio()->findParameterByName("On/Off")->setValue(false);
    // One control period is enough. The tick count stays at 2, so the unit is already skipped in
    // the period that suspends it.
    block.run(db.audioRack(), 0, 128);
    EXPECT_TRUE(source->isSuspended());
    EXPECT_EQ(live->getFadeCounter(), 0u);
    EXPECT_EQ(live->m_iTicks, 2);
    // The audio run only leaves a notice; the matrix gets one entry per modulator once the
    // notifications are delivered.
    EXPECT_TRUE(matrix.m_aSuspended.empty());
    db.deliverNotifications();
    EXPECT_EQ(matrix.m_aSuspended.size(), 2u);
    source->getAudio()->findParameterByName("On/Off")->setValue(true);
    block.run(db.audioRack(), 0, 128);
    EXPECT_FALSE(source->isSuspended());
    // Resumed and run within the same period, from 2 to 3 ticks.
    EXPECT_EQ(live->m_iTicks, 3);

    // Takes both modulators out of the matrix; source is not used after this.
    removeFromRack(db, source);
    EXPECT_TRUE(matrix.m_aModulators.empty());
}

} // namespace

}  // namespace Modulator_test
