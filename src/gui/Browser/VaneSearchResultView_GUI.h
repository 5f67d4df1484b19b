// The product's search result view; its locked colour is its unmarked
// colour, so the read-only cover draws nothing visible.
#pragma once

#include "src/gui/Browser/VaneListSkin_GUI.h"
#include "src/pm/GUI/SearchResultView_PM.h"

namespace QZ::VANE::GUI {

class VaneSearchResultView : public VaneListSkin<QZ::PM::GUI::SearchResultView> {
public:
    static const char* getClassID() { return "VaneSearchResultView"; }
    static QZ::XGL::Control* createControl() { return new VaneSearchResultView(); }
    uint32_t getLockedCellBackgroundColor() const override { return getUnMarkedCellBackgroundColor(); }
};

} // namespace QZ::VANE::GUI
