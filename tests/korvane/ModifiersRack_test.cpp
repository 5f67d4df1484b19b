// The five modifiers in the product's rack: their registry rows, the
// modulation matrix driven by them, suspension, and a saved state holding
// all five.
#include "ModifierRig.h"
#include "RegistryRows.h"

#include "src/components/Modulators/AmpFollower/AmpFollower_COMP.h"
#include "src/components/Modulators/LFO/LFOAudioData_COMP.h"
#include "src/components/Modulators/LFO/LFO_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAU_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelope_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencer_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2_COMP.h"
#include "src/database/ModulationDatabase_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace ModifiersRack_test {

using namespace korvane_test;
namespace COMP = QZ::VANE::COMP;

namespace {

// The order of the rows is part of the test: entry i of the category is compared with row i, so a
// change of order in the registry fails even when all five modifiers are still there.
TEST(ModifiersRegistry, FiveRowsInOrderCreatedThroughTheRegistry)
{
    ProductDatabase db;
    const RegistryRow rows[] = {
        {"LFO", 59000, {376, 377, 375}, 378, "LFO.cid"},
        {"Envelope", 57000, {364, 365, 363}, 366, "MultiStepEnvelope.cid"},
        {"Step Sequencer", 61000, {388, 389, 387}, 390, "Step Sequencer.cid"},
        {"Analog Sequencer", 68000, {278, 279, 277}, 280, "Analog Sequencer.cid"},
        {"Input Level", 58000, {370, 371, 369}, 372, "AmpFollower.cid"},
    };
    DB::ComponentsDatabase& registry = *db.getComponentsDatabase();
    const std::vector<unsigned long> order = categoryOrder(registry, "Modifiers");
    // Stops here on a different count, because the loop below runs over order and uses the same
    // index into rows.
    ASSERT_EQ(order.size(), std::size(rows));
    const std::filesystem::path texts =
        korvane_test::sourcePath("resources/Internal/Info Texts");
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], rows[i].id);
        const COMP::ComponentDescriptor* descriptor = nullptr;
        // The component list is searched by table ID because its order need not be that of the
        // category.
        for (const COMP::ComponentDescriptor* d : registry.getOrderedComponentList())
            if (d->getTableID() == rows[i].id)
                descriptor = d;
        ASSERT_NE(descriptor, nullptr);
        expectDescriptorIs(*descriptor, rows[i]);
        // file_size throws when the file does not exist, so a missing info text fails the test
        // just as one of 100 bytes or less does.
        EXPECT_GT(std::filesystem::file_size(texts / rows[i].file), 100u) << rows[i].file;
        COMP::Component* created = registry.createComponent(static_cast<int>(rows[i].id));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->getComponentsTableID(), rows[i].id);
        // The component was never put into a rack, so the test still owns it.
        delete created;
    }
    EXPECT_GT(std::filesystem::file_size(texts / registry.getCategoryInfoCID("Modifiers")), 100u);
}

DB::ModulationDatabase& matrixOf(ProductDatabase& db) { return *db.getRealTimeControlDB()->getModulationDB(); }

// Runs the rack on silence, 128 frames to a block. The tests count one block as one control
// period.
void runBlocks(ProductDatabase& db, int blocks)
{
    std::vector<float> silence(static_cast<size_t>(128 * blocks), 0.0f);
    runRack(db, silence, silence);
}

TEST(ModifiersInTheRack, AnLFOMovesItsTargetEveryControlPeriodAndASuspendedOneGivesNothing)
{
    ProductDatabase db;
    auto* source = insertComponent<COMP::LFO>(db);
    auto* target = insertComponent<COMP::LFO>(db);
    param(source, "rt")->setValue(1.0f); // 10.24 Hz
    param(source, "w")->setValue(0.0f); // sine
    COMP::Modulator* lfo = source->getAudio()->getModulators().front();
    COMP::ParameterBase* startPhase = param(target, "sp");
    // The target's start phase is left at its default, which the check below takes as 0.5. With
    // amount 0.25, an LFO value of 1 gives 0.75 and so an offset of 0.5; a value of -1 gives 0.25
    // and an offset of -0.5.
    matrixOf(db).setModulationConnection(lfo, startPhase, 0.25f);

    // The rack is blocked only while the pointer is fetched. Later reads through it happen between
    // calls of runBlocks.
    auto* targetData = liveData<COMP::LFOAudioData>(target);
    std::set<float> offsets;
    float last = targetData->getOscillator().getPhaseOffset();
    int moves = 0;
    for (int period = 0; period < 30; ++period) {
        runBlocks(db, 1);
        // Read after the block, as is the LFO value below, so both belong to the same period. A
        // target that lagged one period behind its source would miss the tolerance.
        const float offset = targetData->getOscillator().getPhaseOffset();
        // Start phase 0.5 + 0.25 x LFO, as the offset 2v - 1.
        EXPECT_NEAR(offset, 2.0f * (0.5f + 0.25f * lfo->getValue()) - 1.0f, 1e-5f);
        // An exact comparison: a single period without a new value leaves the count below 30.
        moves += offset != last ? 1 : 0;
        last = offset;
        offsets.insert(offset);
    }
    EXPECT_EQ(moves, 30) << "a new value every control period";
    // Fewer than 30 distinct values are allowed because a sine can pass the same value on its way
    // up and down. At 44.1 kHz a block is about 0.03 of a cycle at 10.24 Hz, so 30 blocks cover
    // about 0.9 of one.
    EXPECT_GT(offsets.size(), 20u);

    param(source, "Pwr")->setValue(false);
    runBlocks(db, 2);
    EXPECT_EQ(startPhase->getModulationOffset(), 0.0f);
    // Without modulation the start phase is back at 0.5, and 2 * 0.5 - 1 is 0.
    EXPECT_EQ(targetData->getOscillator().getPhaseOffset(), 0.0f) << "a suspended modifier contributes 0";
}

// Every parameter's normalised value by component type and ID.
std::map<std::string, float> valuesOf(DB::Rack& rack)
{
    // The table ID is part of the key because parameter IDs repeat between types: both the LFO and
    // the step sequencer have a "w". Two components of one type would share keys, so the rack
    // should hold one of each.
    std::map<std::string, float> values;
    for (COMP::Component* c = rack.getComponentList(); c != nullptr; c = c->getNext()) {
        // Keeps the range from the envelope (57000) to the analog sequencer (68000), both
        // included, which covers all five modifiers and leaves out components with IDs outside it.
        if (c->getComponentsTableID() < 57000 || c->getComponentsTableID() > 68000)
            continue;
        for (const auto& [name, parameter] : c->getAudio()->getParameterCollection())
            values[std::to_string(c->getComponentsTableID()) + "/" + name] = parameter->getNormedValue();
    }
    return values;
}

TEST(ModifiersInTheRack, ASavedRackWithAllFiveRestoresEveryValueAndTheBreakpoints)
{
    // Declared outside the block so that only the bytes and the expected values outlive the first
    // database. It is destroyed before the second one loads, and no component pointer may be
    // carried over.
    std::vector<uint8_t> state;
    std::map<std::string, float> saved;
    {
        ProductDatabase db;
        auto* lfo = insertComponent<COMP::LFO>(db);
        auto* envelope = insertComponent<COMP::MultiStepEnvelope>(db);
        auto* steps = insertComponent<COMP::StepSequencer>(db);
        auto* analog = insertComponent<COMP::StepSequencer2>(db);
        auto* follower = insertComponent<COMP::AmpFollower>(db);
        param(lfo, "rt")->setValue(0.8f);
        param(lfo, "w")->setValue(0.75f);
        param(lfo, "at")->setValue(false);
        param(envelope, "L")->setValue(false);
        param(steps, "s3")->setValue(true);
        param(steps, "w")->setValue(0.2f);
        param(steps, "ds")->setValue(true);
        param(analog, "s5")->setValue(0.9f);
        param(analog, "a")->setValue(0.1f);
        param(follower, "v")->setValue(0.7f);
        auto* unit = static_cast<COMP::MultiStepEnvelopeAU*>(envelope->getAudio());
        // Appended behind the default points. The check for four points after loading relies on
        // there being three of them, which puts this one at index 3.
        unit->getEnvelopeData().breakPoints.push_back({123.0f, -0.25f, 0.3f, true});
        unit->getEnvelopeData().loopEnd = 2;
        // The breakpoints and the loop end were changed directly in the envelope data, so this
        // call follows the edits and comes before the state is saved.
        unit->mirrorBreakPoints();
        matrixOf(db).setModulationConnection(lfo->getAudio()->getModulators().front(), param(follower, "o"), 0.5f);
        // Taken after the last edit, so it describes the same state as the bytes saved next.
        saved = valuesOf(*db.getSoundDatabase()->getRack());
        state = saveToBytes([&](QZ::GP::Stream& s) { db.save(s); });
    }
    ProductDatabase db;
    loadFromBytes(state, [&](QZ::GP::Stream& s) { db.load(s); });
    // Compares keys as well as values, without tolerance, so a lost component or parameter fails
    // like a changed value.
    EXPECT_EQ(valuesOf(*db.getSoundDatabase()->getRack()), saved);
    EXPECT_EQ(matrixOf(db).getNumConnections(), 1);
    COMP::MultiStepEnvelopeAU* unit = nullptr;
    // Loading fills a different rack, so the envelope has to be found again by its table ID.
    for (COMP::Component* c = db.getSoundDatabase()->getRack()->getComponentList(); c != nullptr; c = c->getNext())
        if (c->getComponentsTableID() == COMP::MultiStepEnvelope::kTableID)
            unit = static_cast<COMP::MultiStepEnvelopeAU*>(c->getAudio());
    ASSERT_NE(unit, nullptr);
    // Must hold before index 3 is read below.
    ASSERT_EQ(unit->getEnvelopeData().breakPoints.size(), 4u);
    EXPECT_EQ(unit->getEnvelopeData().breakPoints[3].time, 123.0f);
    EXPECT_EQ(unit->getEnvelopeData().breakPoints[3].level, -0.25f);
    EXPECT_TRUE(unit->getEnvelopeData().breakPoints[3].locked);
    EXPECT_EQ(unit->getEnvelopeData().loopEnd, 2);
}

} // namespace

}  // namespace ModifiersRack_test
