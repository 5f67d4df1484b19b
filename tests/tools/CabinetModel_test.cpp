// The cabinet tables the kernel compiles are exactly what the generator
// writes: the committed source equals its output, and the tables in the
// program equal the values the model builds.
#include "dsp/src/VaneCabinet_DSP.h"
#include "tools/cabinets/CabinetModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace CabinetModel_test {

using QZ::DSP::VaneCabinet;
namespace model = korvane_tools::cabinets;

TEST(CabinetModel, CommittedSourceIsTheGeneratorsOutput)
{
    std::ifstream in(KORVANE_CABINET_DATA_SOURCE, std::ios::binary);
    ASSERT_TRUE(in.good()) << KORVANE_CABINET_DATA_SOURCE;
    std::stringstream committed;
    committed << in.rdbuf();
    const std::string generated = model::writeDataSource();

    // Report the first line that differs rather than two megabytes of text.
    std::istringstream a(committed.str()), b(generated);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB)
            break;
        ASSERT_EQ(moreA, moreB) << "line " << line << ": one text ends early";
        ASSERT_EQ(lineA, lineB) << "line " << line << " differs; run the target update-cabinet-data";
    }
    EXPECT_EQ(committed.str(), generated);
}

TEST(CabinetModel, ProgramTablesEqualTheModel)
{
    const auto map = model::buildFilterMap();
    const auto rows = model::buildFilterRows();
    const auto loads = model::buildImpedanceRows();
    ASSERT_EQ(map.size(), static_cast<size_t>(VaneCabinet::kMapSize));
    ASSERT_EQ(rows.size(), static_cast<size_t>(VaneCabinet::kNumFilterRows * VaneCabinet::kFloatsPerRow));
    ASSERT_EQ(loads.size(), static_cast<size_t>(VaneCabinet::kNumCabTypes * VaneCabinet::kImpedanceFloats));
    EXPECT_EQ(std::memcmp(map.data(), VaneCabinet::s_CabFilterMap, sizeof(VaneCabinet::s_CabFilterMap)), 0);
    EXPECT_EQ(std::memcmp(rows.data(), VaneCabinet::s_CabFilterPZ, sizeof(VaneCabinet::s_CabFilterPZ)), 0);
    EXPECT_EQ(std::memcmp(loads.data(), VaneCabinet::s_CabImpedancePZ, sizeof(VaneCabinet::s_CabImpedancePZ)), 0);
}

}  // namespace CabinetModel_test
