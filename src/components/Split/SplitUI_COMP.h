// The Split family's panels: A (form 164 in every view), B (form 52), the
// Mix's small panel (form 282, also its big view) and its mid panel (form 54)
// with the mix controls. Labels take the nesting depth's colour.
#pragma once

#include "src/components/Panels/SplitPanelUI_COMP.h"

#include <iterator>

namespace QZ::VANE::COMP {

namespace SPLIT_PANELS {

inline constexpr tSplitColors kColors = {0xFF32874E, 0xFF8C707A, 0xFFAD8557, 0xFF847261, 0xFFA86666, 0xFFAF698C, 0xFF698BAF, 0xFF60A081, 0xFF75A8BA, 0xFF707F8C};
inline constexpr unsigned kPartLabels[] = {3, 6, 7, 9};
inline constexpr unsigned kMixLabels[] = {3, 6};
inline constexpr tPanelBinding kMixBindings[] = {
    {51, ePanelControl::eKnob, "Pan A"},
    {52, ePanelControl::eKnob, "Pan B"},
    {50, ePanelControl::eKnob, "Crossfade"},
    {104, ePanelControl::eSwitch, "Dual Mono"},
    {112, ePanelControl::eSwitch, "Invert Phase"},
};

// Header IDs: preset name, preset menu, to small, to mid, to big, delete,
// on/off, on/off lamp.
inline constexpr tPanelTable kATable = {164, {-1, -1, -1, -1, -1, 23, -1, -1}, nullptr, 0};
inline constexpr tPanelTable kBTable = {52, {-1, -1, -1, -1, -1, -1, -1, -1}, nullptr, 0};
inline constexpr tPanelTable kMixSmallTable = {282, {-1, -1, -1, 15, -1, -1, -1, -1}, nullptr, 0};
inline constexpr tPanelTable kMixTable = {54, {-1, -1, 15, -1, -1, -1, -1, -1}, kMixBindings, std::size(kMixBindings)};
inline constexpr tSplitPanel kA = {&kColors, kPartLabels, std::size(kPartLabels), -1, -1, nullptr};
inline constexpr tSplitPanel kB = {&kColors, kPartLabels, std::size(kPartLabels), 12, -1, nullptr};
inline constexpr tSplitPanel kMixSmall = {&kColors, kMixLabels, std::size(kMixLabels), -1, -1, nullptr};
inline constexpr tSplitPanel kMix = {&kColors, kMixLabels, std::size(kMixLabels), 9, -1, nullptr};

} // namespace SPLIT_PANELS

class SplitAUI : public SplitPanelUI {
public:
    SplitAUI() : SplitPanelUI(SPLIT_PANELS::kATable, SPLIT_PANELS::kA) {}
};

class SplitBUI : public SplitPanelUI {
public:
    SplitBUI() : SplitPanelUI(SPLIT_PANELS::kBTable, SPLIT_PANELS::kB) {}
};

class SplitMixSmallUI : public SplitPanelUI {
public:
    SplitMixSmallUI() : SplitPanelUI(SPLIT_PANELS::kMixSmallTable, SPLIT_PANELS::kMixSmall) {}
};

class SplitMixUI : public SplitPanelUI {
public:
    SplitMixUI() : SplitPanelUI(SPLIT_PANELS::kMixTable, SPLIT_PANELS::kMix) {}
};

} // namespace QZ::VANE::COMP
