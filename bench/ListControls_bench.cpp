// The list control's header-click sort of 1,000 rows (each run reverses
// the order, the bubble sort's worst case), and the tree view with 10,000
// expanded nodes: a draw of its 400 x 300 window and an invalidate (which
// walks every visible node for the content size).
#include "gp/src/Common/Region_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ListControl_XGL.h"
#include "xgl/src/Controls/TreeControl_XGL.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using QZ::GP::Rect;
using QZ::GP::Region;
using namespace QZ::XGL;

void BM_ListControls_Sort1000(benchmark::State& state)
{
    ListControl list;
    list.setColumnWidth(0, 100);
    list.resize(1000, false);
    uint32_t seed = 12345;
    for (int row = 0; row < 1000; ++row) {
        seed = seed * 1664525u + 1013904223u; // fixed pseudo-random keys
        list.setString(row, 0, ("key" + std::to_string(seed % 1000000u) + "_" + std::to_string(row)).c_str(), nullptr);
    }
    list.sortByColumn(0);
    int direction = 1;
    for (auto _ : state) {
        direction = -direction;
        list.setColumnSortDirection(0, direction);
        list.sortByColumn(0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ListControls_Sort1000)->Unit(benchmark::kMillisecond);

// 100 expanded nodes under the root with 99 children each: 10,000 nodes.
struct BigTree {
    BigTree()
    {
        tree.setPosition(Rect(0, 0, 400, 300));
        TreeControl::Node& root = tree.getRootNode();
        for (int i = 0; i < 100; ++i) {
            TreeControl::Node* parent = tree.addSubNode(root, ("group" + std::to_string(i)).c_str(), 0, false, nullptr);
            parent->expanded = true;
            for (int j = 0; j < 99; ++j)
                tree.addSubNode(*parent, ("node" + std::to_string(j)).c_str(), uint32_t(j), false, nullptr);
        }
        tree.invalidate(0);
    }
    TreeControl tree;
};

void BM_ListControls_TreeDraw10000(benchmark::State& state)
{
    Region::init();
    {
        BigTree big;
        big.tree.scrollToNode(big.tree.getRootNode().children[50], false);
        QZ::UIA::Picture picture;
        picture.setSize(400, 300, true);
        for (auto _ : state)
            big.tree.onDraw(picture);
    }
    Region::deInit();
}
BENCHMARK(BM_ListControls_TreeDraw10000);

void BM_ListControls_TreeInvalidate10000(benchmark::State& state)
{
    BigTree big;
    for (auto _ : state) {
        big.tree.invalidate(0);
        big.tree.resetInvalidAspects();
    }
}
BENCHMARK(BM_ListControls_TreeInvalidate10000);

} // namespace
