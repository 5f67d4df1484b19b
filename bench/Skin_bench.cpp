// The built skin: decoding every picture of the container (the work of a
// cold editor start), the compiler's run over the skin source (part of
// every build), and the container's size and peak picture memory as
// counters.
#include "gp/src/Common/MemoryStream_GP.h"
#include "skin/compiler/SkinCompiler_SKIN.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

namespace {

struct SkinBenchModule : QZ::UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// The "XTGA" records of the built container, in ID order.
std::vector<const QZ::UIA::ResourceMap::Bytes*> skinPictureRecords(QZ::UIA::ResourceMap& map)
{
    korvane_skin::SkinSource source;
    source.loadFolder(KORVANE_SKIN_SOURCE_DIR);
    std::vector<uint32_t> ids;
    for (const auto& picture : source.getPictures())
        ids.push_back(picture.id);
    for (const auto& font : source.getFonts())
        ids.push_back(font.pictureID);
    std::vector<const QZ::UIA::ResourceMap::Bytes*> records;
    for (uint32_t id : ids)
        if (const auto* record = map.find(korvane_skin::SkinCompiler::typeCode("XTGA"), id))
            records.push_back(record);
    return records;
}

void BM_Skin_DecodeAllPictures(benchmark::State& state)
{
    SkinBenchModule module;
    QZ::UIA::ResourceMap map;
    if (!map.addResourcesFromContainerPath(KORVANE_SKIN_CONTAINER)) {
        state.SkipWithError("the built skin container is missing");
        return;
    }
    const auto records = skinPictureRecords(map);
    int64_t pixelBytes = 0;
    for (auto _ : state) {
        pixelBytes = 0;
        for (const auto* record : records) {
            QZ::GP::MemoryStream in;
            in.init(QZ::GP::IStorage::eRead, const_cast<uint8_t*>(record->data()), record->size());
            QZ::UIA::Picture picture;
            picture.readTGA(in, QZ::UIA::PictureProperties::eFramesStacked, true);
            pixelBytes += int64_t(picture.getWidth()) * picture.getHeight() * 4;
            benchmark::DoNotOptimize(picture.getData());
        }
    }
    state.counters["pictures"] = double(records.size());
    // Every picture decoded and held at once: the most pixel memory the skin
    // can take.
    state.counters["peak_picture_bytes"] = double(pixelBytes);
    state.counters["container_bytes"] = double(std::filesystem::file_size(KORVANE_SKIN_CONTAINER));
}
BENCHMARK(BM_Skin_DecodeAllPictures)->Unit(benchmark::kMillisecond);

void BM_Skin_CompileSource(benchmark::State& state)
{
    SkinBenchModule module;
    QZ::XGL::registerStandardControls();
    korvane_skin::SkinSource source;
    source.loadFolder(KORVANE_SKIN_SOURCE_DIR);
    source.check();
    for (auto _ : state) {
        korvane_skin::SkinCompiler compiler(source, "/usr/share/fonts/truetype/dejavu");
        benchmark::DoNotOptimize(compiler.build());
    }
}
BENCHMARK(BM_Skin_CompileSource)->Unit(benchmark::kMillisecond);

} // namespace
