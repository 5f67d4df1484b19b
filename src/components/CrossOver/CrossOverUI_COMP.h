// The CrossOver family's panels: A (form 338 in every view), B (form 339), the
// Mix's small panel (form 340, also its big view) and its mid panel (form 281)
// with the mix controls. Labels take the nesting depth's colour.
#pragma once

#include "src/components/Panels/SplitPanelUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace CROSSOVER_PANELS {

inline constexpr tSplitColors kColors = {0xFF32874E, 0xFF8C707A, 0xFFAD8557, 0xFF847261, 0xFFA86666, 0xFFAF698C, 0xFF698BAF, 0xFF60A081, 0xFF75A8BA, 0xFF707F8C};
inline constexpr unsigned kPartLabels[] = {3, 6, 7, 9};
inline constexpr unsigned kMixLabels[] = {3, 6};
inline constexpr tPanelBinding kMixBindings[] = {
    {51, ePanelControl::eKnob, "Pan A"},
    {52, ePanelControl::eKnob, "Pan B"},
    {50, ePanelControl::eKnob, "Crossfade"},
    {56, ePanelControl::eKnob, "Frequency"},
    {112, ePanelControl::eSwitch, "Invert High Phase"},
};

// Header IDs: preset name, preset menu, to small, to mid, to big, delete,
// on/off, on/off lamp.
inline constexpr tPanelTable kATable = {338, {-1, -1, -1, -1, -1, 23, -1, -1}, nullptr, 0};
inline constexpr tPanelTable kBTable = {339, {-1, -1, -1, -1, -1, -1, -1, -1}, nullptr, 0};
inline constexpr tPanelTable kMixSmallTable = {340, {-1, -1, -1, 15, -1, -1, -1, -1}, nullptr, 0};
inline constexpr tPanelTable kMixTable = {281, {-1, -1, 15, -1, -1, -1, -1, -1}, kMixBindings, std::size(kMixBindings)};
inline constexpr tSplitPanel kA = {&kColors, kPartLabels, std::size(kPartLabels), -1, -1, nullptr};
inline constexpr tSplitPanel kB = {&kColors, kPartLabels, std::size(kPartLabels), 12, -1, nullptr};
inline constexpr tSplitPanel kMixSmall = {&kColors, kMixLabels, std::size(kMixLabels), -1, -1, nullptr};
inline constexpr tSplitPanel kMix = {&kColors, kMixLabels, std::size(kMixLabels), 9, 56, "Determine barrier frequency between low and high"};

} // namespace CROSSOVER_PANELS

class CrossOverAUI : public SplitPanelUI {
public:
    CrossOverAUI() : SplitPanelUI(CROSSOVER_PANELS::kATable, CROSSOVER_PANELS::kA) {}
};

class CrossOverBUI : public SplitPanelUI {
public:
    CrossOverBUI() : SplitPanelUI(CROSSOVER_PANELS::kBTable, CROSSOVER_PANELS::kB) {}
};

class CrossOverMixSmallUI : public SplitPanelUI {
public:
    CrossOverMixSmallUI() : SplitPanelUI(CROSSOVER_PANELS::kMixSmallTable, CROSSOVER_PANELS::kMixSmall) {}
};

class CrossOverMixUI : public SplitPanelUI {
public:
    CrossOverMixUI() : SplitPanelUI(CROSSOVER_PANELS::kMixTable, CROSSOVER_PANELS::kMix) {}
};

} // namespace QZ::VANE::COMP
