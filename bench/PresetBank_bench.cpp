// The preset manager's bank: writing and reading a bank file of 128 presets
// whose chunks are the size of a typical rack state, and a drop of 128
// presets into a full bank (every one goes on into overflow banks).
#include "tests/korvane/PresetRig.h"

#include "src/pm/GUI/DragDropPreset_PM.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace preset_test;

// A rack of about a dozen components saves some 12 KB of state.
constexpr size_t kChunkBytes = 12 * 1024;

// Says yes to every question.
class YesView : public ScriptedView {
public:
    void askQuestion(const std::string&, int, const std::string&, const std::string&, tAnswer answered) override
    {
        answered(kAnswerYes);
    }
};

void fill(PresetRig& rig, Bank& bank)
{
    const std::string sound(kChunkBytes, 'k');
    for (int i = 0; i < Bank::kNumSlots; ++i)
        bank.getPresetCollection()[static_cast<size_t>(i)] = rig.preset("Preset " + std::to_string(i), sound);
}

std::vector<uint8_t> bankBytes(Bank& bank)
{
    QZ::GP::MemoryStream out;
    out.init(QZ::GP::IStorage::eReadWrite, 0, 1u << 20);
    bank.save(out, false);
    return std::vector<uint8_t>(out.getBuffer(), out.getBuffer() + out.getPos());
}

void BM_BankWrite(benchmark::State& state)
{
    PresetRig rig;
    Bank* bank = rig.bank();
    fill(rig, *bank);
    bank->setLogActionsIntoUndoBuffer(false);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = bankBytes(*bank).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_BankWrite);

void BM_BankRead(benchmark::State& state)
{
    PresetRig rig;
    Bank* source = rig.bank();
    fill(rig, *source);
    std::vector<uint8_t> bytes = bankBytes(*source);
    Bank* target = rig.bank();
    target->setLogActionsIntoUndoBuffer(false);
    for (auto _ : state) {
        QZ::GP::MemoryStream in;
        in.init(QZ::GP::IStorage::eRead, static_cast<void*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(target->load(in));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BankRead);

void BM_DropIntoFullBank(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<PresetRig>();
        YesView view;
        rig->manager().setView(&view);
        Bank* from = rig->bank();
        Bank* full = rig->bank();
        fill(*rig, *from);
        fill(*rig, *full);
        QZ::PM::GUI::DragDropPreset data;
        data.setSource(from);
        for (Preset* p : from->getPresetCollection())
            data.addPreset(p);
        state.ResumeTiming();
        full->onDropPresets(&data, Bank::eDropInsert, 0);
        state.PauseTiming();
        rig->manager().setView(nullptr);
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropIntoFullBank)->Unit(benchmark::kMillisecond);

} // namespace
