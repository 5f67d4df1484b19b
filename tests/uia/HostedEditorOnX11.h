// An editor window inside a host's window on the virtual display: the host
// is a plain window of the test's second connection (500 x 400 at
// (200, 150)), the editor a child of it, made and painted in SetUp.
#pragma once

#include "X11Layer.h"

#include "uia/src/Services/AttachedWindow_UIA.h"
#include "uia/src/Services/RTASWindow_UIA.h"

namespace uia_test {

template <class TEditor = Recording<RTASWindow>>
struct HostedEditorOnX11 : X11Layer<> {
    void SetUp() override
    {
        X11Layer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host = XCreateSimpleWindow(driver, DefaultRootWindow(driver), 200, 150, 500, 400, 0, 0, 0x808080);
        XMapWindow(driver, host);
        XSync(driver, False);
        ASSERT_TRUE(attached.attach(reinterpret_cast<void*>(uintptr_t(host))));
        WindowBase::CreateData data;
        data.setParent(&attached);
        ASSERT_TRUE(editor.create(data));
        ASSERT_TRUE(waitUntil([this] { return !editor.of(eEvtPaint).empty(); }));
    }

    ::Window host = None;
    AttachedWindow attached;
    TEditor editor;
};

} // namespace uia_test
