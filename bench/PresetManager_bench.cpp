// The preset manager at work: loading a bank folder at start-up (1, 20 and
// 100 bank files), a search over 100 banks of 128 presets, posting a
// program change from the audio thread, and a program change's latency
// from the post to the loaded preset.
#include "gp/src/Common/MemoryStream_GP.h"
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/pm/Manager/BankManager_PM.h"
#include "src/pm/Manager/Bank_PM.h"
#include "src/pm/Manager/Chunk_PM.h"
#include "src/pm/Manager/Preset_PM.h"
#include "src/pm/Manager/SearchQuery_PM.h"
#include "src/pm/Manager/SearchResult_PM.h"
#include "src/pm/Manager/Synth_PM.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace QZ::PM::MGR;
namespace fs = std::filesystem;

// A product whose sound is a short string; it counts the loads.
class BenchSynth : public Synth {
public:
    BenchSynth() : Synth("Korvane2") {}
    void setPresetChunk(QZ::GP::Stream& stream, Preset*) override
    {
        m_aSound = stream.readString();
        // The release pairs with the acquire loads in BM_ProgramChangeLatency: a thread that sees
        // the new count also sees the sound written above, so the increment has to stay last.
        m_iLoads.fetch_add(1, std::memory_order_release);
    }
    void getPresetChunk(QZ::GP::Stream& stream, Preset*) override { stream.writeString(m_aSound); }
    bool isCompatible(const std::string&, int) override { return true; }
    std::string getApplicationName() const override { return "Quazar Korvane"; }
    int getVersionNumber() const override { return 2; }
    std::string m_aSound = "clean";
    std::atomic<int> m_iLoads{0};
};

// The bank file types, as the product's module registers them.
void registerBankTypes()
{
    // The static's initialiser runs once per process, so every Product constructor can call this
    // function and the two types are still registered a single time.
    static const bool registered = [] {
        QZ::GP::FileTypeManager::init();
        const auto handle = QZ::GP::FileTypeManager::beginRegister();
        QZ::GP::FileTypeManager::registerType("Korvane Bank", "Korvane Banks", "bnk", QZ::GP::makeMacMagic("QZbk"));
        QZ::GP::FileTypeManager::registerType("Preset Banks Order File", "Preset Banks Order Files", "pm",
                                              QZ::GP::makeMacMagic("QZpm"));
        QZ::GP::FileTypeManager::endRegister(handle);
        return true;
    }();
    (void)registered;
}

struct Product {
    Product()
    {
        registerBankTypes();
        undo.setEnabled(true);
        synth.initPresetManager();
        synth.getBankManager()->setUndoBuffer(&undo);
        synth.getBankManager()->setFileTypeHandle(QZ::GP::FileTypeManager::getUniqueTypeForExtension("bnk"),
                                                  QZ::GP::FileTypeManager::getUniqueTypeForExtension("pm"));
    }
    ~Product()
    {
        // The bank manager was given the undo buffer's address, so it is shut down first; then the
        // buffer is emptied and its worker waited for. Both members are still alive here, since
        // they are destroyed after this body.
        synth.getBankManager()->deInit();
        undo.reset();
        undo.waitForWorker();
    }
    BankManager& banks() { return *synth.getBankManager(); }
    // Declared before the synth, so it is built first and destroyed last and outlives the synth
    // whose bank manager points to it.
    QZ::PM::UndoBuffer undo;
    BenchSynth synth;
};

Preset* makePreset(Synth& synth, const std::string& name)
{
    Preset* preset = synth.createPreset();
    preset->setName(name);
    preset->setCategory(0, "Rock");
    QZ::GP::MemoryStream sound;
    sound.init(QZ::GP::IStorage::eReadWrite, 0, 256);
    sound.writeString(std::string(200, 'x'));
    preset->getChunk()->setStream(sound);
    return preset;
}

// Writes the presets straight into the slots of each new bank. A name carries bank and slot, so
// the sixth preset of the third bank is "Preset 2/5" and no two in one call are alike.
void fill(Product& product, int banks)
{
    for (int b = 0; b < banks; ++b) {
        Bank* bank = product.banks().appendBank();
        for (int i = 0; i < Bank::kNumSlots; ++i)
            bank->getPresetCollection()[static_cast<size_t>(i)] =
                makePreset(product.synth, "Preset " + std::to_string(b) + "/" + std::to_string(i));
    }
    product.undo.reset();
}

fs::path benchFolder(int files)
{
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") / ("korvane-bench-banks-" + std::to_string(files));
    // The folder is kept between runs, and the entry "done", made after the last save, marks it as
    // complete; without it the folder is rebuilt from nothing. After a change to the saved presets
    // or their format, delete the folder by hand, or the old files go on being measured.
    if (fs::exists(folder / "done"))
        return folder;
    fs::remove_all(folder);
    fs::create_directories(folder);
    Product maker;
    // One filled bank is enough: it is saved under every file name, so the files differ in name
    // and not in presets.
    fill(maker, 1);
    for (int f = 0; f < files; ++f) {
        QZ::GP::FileName name;
        name.setFullFromSystemPath((folder / ("Bank " + std::to_string(f) + ".bnk")).string());
        maker.banks().getBank(0)->save(name, false);
    }
    fs::create_directories(folder / "done");
    return folder;
}

void BM_LoadBankFolder(benchmark::State& state)
{
    const fs::path folder = benchFolder(static_cast<int>(state.range(0)));
    QZ::GP::FileName name;
    name.setFullFromSystemPath(folder.string() + "/");
    int banks = 0;
    for (auto _ : state) {
        // A new Product in each iteration gives the load an empty manager; its construction and
        // teardown therefore count in the measured time.
        Product product;
        product.banks().setSaveOrderFile(false);
        product.banks().loadDirectory(name);
        banks = product.banks().getNumBanks();
    }
    // A folder that fails to load would look very fast, so the bank count of the last iteration
    // must equal the number of files, 20 for 20.
    if (banks != state.range(0))
        state.SkipWithError("the folder's banks did not load");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadBankFolder)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SearchAllBanks(benchmark::State& state)
{
    Product product;
    fill(product, 100);
    SearchQuery query;
    // Ignoring case, 39 preset names contain this text: 99/1, 99/10 to 99/19 and 99/100 to 99/127.
    query.setQuickSearch("preset 99/1"); // a text that touches every field test
    for (auto _ : state) {
        product.banks().performSearch(query, nullptr);
        // Waits until the search is over, so that its whole run is timed and the result is read
        // only afterwards.
        while (product.banks().getIsSearchInProcess())
            std::this_thread::yield();
        benchmark::DoNotOptimize(product.banks().getSearchResult()->getNumPresets());
    }
    state.SetItemsProcessed(state.iterations() * 100 * Bank::kNumSlots);
}
BENCHMARK(BM_SearchAllBanks)->Unit(benchmark::kMillisecond);

// What the audio thread pays for a program change: one post.
void BM_PostProgramChange(benchmark::State& state)
{
    Product product;
    fill(product, 1);
    product.banks().getProgramChangeThread().setBankManager(nullptr); // posts only
    int program = 0;
    for (auto _ : state)
        product.banks().queueAsyncProgramChange(-1, program++ & 127);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostProgramChange);

// From the post to the preset loaded into the product.
void BM_ProgramChangeLatency(benchmark::State& state)
{
    Product product;
    fill(product, 1);
    product.banks().selectBank(0, false);
    int program = 0;
    for (auto _ : state) {
        // Taken before the post: were it read afterwards, a fast load could already be in the
        // count and the wait below would never end.
        const int loads = product.synth.m_iLoads.load(std::memory_order_acquire);
        // Counts up before the mask, so the first post is program 1 and 127 is followed by 0;
        // successive posts differ.
        product.banks().queueAsyncProgramChange(-1, ++program & 127);
        while (product.synth.m_iLoads.load(std::memory_order_acquire) == loads)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgramChangeLatency)->Unit(benchmark::kMicrosecond);

} // namespace
