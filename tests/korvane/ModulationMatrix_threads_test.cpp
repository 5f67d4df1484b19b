#include "ProductRack.h"

#include "src/components/Framework/Modulator_COMP.h"
#include "src/database/ModulationDatabase_DB.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ModulationMatrix_threads_test {

using namespace korvane_test;
using QZ::VANE::DB::ModulationDatabase;

// While an editing thread holds the matrix, the audio thread's control
// period returns at once and keeps the offsets; the next one catches up.
TEST(ModulationMatrixThreads, AudioThreadSkipsAPeriodWhileAnEditHoldsTheMatrix)
{
    FixedRackDatabase database;
    ModulationDatabase matrix;
    database.announceDatabase(&matrix);
    GainStageComponent* stage = database.addGainStage();
    ParameterBase* gain = stage->unit()->m_pGain;
    Modulator source;
    source.setOwnerComponent(stage);
    matrix.addModulator(&source);
    matrix.setModulationConnection(&source, gain, 0.5f);
    source.setValue(1.0f);

    std::atomic<int> step{0};
    std::thread editor([&] {
        QZ::GP::CriticalSectionLocker hold(matrix.lockMatrix());
        step.store(1);
        while (step.load() != 2)
            std::this_thread::yield();
    });
    while (step.load() != 1)
        std::this_thread::yield();
    matrix.fireModulations();
    EXPECT_EQ(gain->getModulationOffset(), 0.0f);
    step.store(2);
    editor.join();
    matrix.fireModulations();
    EXPECT_FLOAT_EQ(gain->getModulationOffset(), 0.5f);
}

}  // namespace ModulationMatrix_threads_test
