// A container to hold a form under test: it keeps the capture and records
// the forms whose changes it is told about; translations do nothing.
#pragma once

#include "xgl/src/Forms/FormContainer_XGL.h"

#include <vector>

namespace xgl_test {

struct ParentContainer : QZ::XGL::FormContainer {
    void onControlEnableChanged(const QZ::XGL::Control&) override {}
    void onControlVisibleChanged(const QZ::XGL::Control&) override {}
    void onControlSelected(const QZ::XGL::Control&, const QZ::XGL::Form& form, bool) override
    {
        selectedOn.push_back(&form);
    }
    void onControlKeyFocusChanged(const QZ::XGL::Control&, bool) override {}
    bool translateRectFormToScreen(const QZ::XGL::Form&, QZ::GP::Rect&) override { return true; }
    bool translateRectFormToWindow(const QZ::XGL::Form&, QZ::GP::Rect&) override { return true; }
    bool translatePointFormToScreen(const QZ::XGL::Form&, QZ::GP::Point&) override { return true; }
    bool translatePointFormToWindow(const QZ::XGL::Form&, QZ::GP::Point& point) override
    {
        point.x += 1000; // marks that the translation went through the parent
        return true;
    }
    std::vector<const QZ::XGL::Form*> selectedOn;
};

} // namespace xgl_test
