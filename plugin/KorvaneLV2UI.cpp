// The editor as an LV2 X11 UI of korvane.so, shared by both plug-in types.
// The host hands over its window (ui:parent) and the plug-in instance
// (instance access); the instance's editor makes its window as a child of
// the host's, reports its size (ui:resize) and follows later size changes
// of the layout. The host's idle calls (ui:idleInterface) run the window
// layer's main loop: paints, timers, window events; then the user's gestures
// on host controls, queued by the instance, go to the host (ui:touch and
// port writes). Closing the UI destroys only the platform window; the forms
// stay with the instance.
#include "platform/hostlib/HostLibLV2.h"
#include "platform/mainloop/MainLoopPosix.h"
#include "plugin/KorvaneDescribe.h"
#include "rtas/Editor_RTAS.h"
#include "rtas/NativeProcess_RTAS.h"
#include "rtas/Notifier_RTAS.h"
#include "rtas/Synth_RTAS.h"
#include "uia/src/Services/AttachedWindow_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

namespace {

// Each entry from the host hands back the host's floating-point mode.
class KeepFPMode {
public:
    KeepFPMode() : m_uSaved(_mm_getcsr()) {}
    ~KeepFPMode() { _mm_setcsr(m_uSaved); }
    KeepFPMode(const KeepFPMode&) = delete;
    KeepFPMode& operator=(const KeepFPMode&) = delete;

private:
    uint32_t m_uSaved;
};

// Where the user's gestures go: ui:touch for grab and release, the
// controller's port write for each change.
struct HostLink {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    uint32_t firstControlPort = 0;
};

class EditorUI final : public QZ::RTAS::Notifier {
public:
    EditorUI(QZ::RTAS::Synth& synth, QZ::RTAS::Editor& editor, const HostLink& host)
        : m_rSynth(synth), m_rEditor(editor), m_host(host)
    {
    }

    // The editor's window inside the host's; false when it cannot be made.
    bool open(void* parent)
    {
        const QZ::GP::Point size = m_rEditor.getWindowSize();
        if (!m_attached.attach(parent))
            return false;
        QZ::UIA::WindowBase::CreateData data;
        data.setParent(&m_attached);
        data.m_rect = QZ::GP::Rect(0, 0, size.x, size.y);
        data.m_uFlags |= QZ::UIA::WindowBase::CreateData::eSizeGiven | QZ::UIA::WindowBase::CreateData::eClientSize;
        if (!m_rEditor.getRTASWindow().create(data))
            return false;
        m_rEditor.getRTASWindow().setNotifier(this);
        m_rSynth.getGestures().setEnabled(true);
        m_rEditor.onEditorOpen();
        onWindowSizeChanged(size);
        return true;
    }
    void close()
    {
        m_rEditor.onEditorClose(); // the instance's own service takes over again
        m_rSynth.getGestures().setEnabled(false);
        if (m_rEditor.isNull())
            return; // the host's window went first and took ours with it
        m_rEditor.getRTASWindow().setNotifier(nullptr);
        m_rEditor.destroy();
    }
    void* widget() const { return m_rEditor.getOSHandle(); }

    // The host may close the UI while one of its calls into the UI runs
    // (from a modal loop of the editor, or from a host callback the UI
    // made): the UI then closes at once, calls the host no more, and is
    // deleted when the outermost call returns.
    class Call {
    public:
        explicit Call(EditorUI& ui) : m_ui(ui) { ++m_ui.m_iCalls; }
        ~Call()
        {
            if (--m_ui.m_iCalls == 0 && m_ui.m_bCleanedUp)
                delete &m_ui;
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        EditorUI& m_ui;
    };
    // The host's cleanup: the window goes now, the object now or when the
    // outermost call returns.
    static void cleanUp(EditorUI* ui)
    {
        // Gestures still open end with the editor; outside the UI's own
        // calls the host hears their releases before the UI goes.
        if (ui->m_iCalls == 0) {
            ui->m_rEditor.onEditorClose();
            ui->passGestures();
        }
        ui->m_bCleanedUp = true;
        ui->close();
        if (ui->m_iCalls == 0)
            delete ui;
    }
    bool isCleanedUp() const { return m_bCleanedUp; }

    void onWindowSizeChanged(QZ::GP::Point size) override
    {
        if (m_bCleanedUp)
            return;
        if (m_host.resize != nullptr && m_host.resize->ui_resize != nullptr)
            m_host.resize->ui_resize(m_host.resize->handle, size.x, size.y);
    }

    // The host's idle call: the window layer's events, the instance's
    // main-thread work, then the gestures that work queued.
    void idle()
    {
        QZ::UIA::DETAIL::MainLoopPosix::getMain().pump();
        if (!m_bCleanedUp)
            m_rEditor.onIdle();
        passGestures();
    }

private:
    // Hands the queued gestures to the host, oldest first.
    void passGestures()
    {
        QZ::RTAS::GestureQueue::Gesture g;
        while (!m_bCleanedUp && m_rSynth.getGestures().pop(g)) {
            const uint32_t port = m_host.firstControlPort + g.index;
            if (g.action == QZ::RTAS::GestureQueue::eChange) {
                if (m_host.write != nullptr)
                    m_host.write(m_host.controller, port, sizeof(float), 0, &g.value);
            } else if (m_host.touch != nullptr && m_host.touch->touch != nullptr) {
                m_host.touch->touch(m_host.touch->handle, port, g.action == QZ::RTAS::GestureQueue::eTouch);
            }
        }
    }

    QZ::RTAS::Synth& m_rSynth;
    QZ::RTAS::Editor& m_rEditor;
    HostLink m_host;
    QZ::UIA::AttachedWindow m_attached;
    int m_iCalls = 0;
    bool m_bCleanedUp = false;
};

const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data != nullptr ? features[i]->data : features[i];
    return nullptr;
}

QZ::RTAS::Synth* synthOf(void* instance)
{
    auto* process = dynamic_cast<QZ::RTAS::NativeProcess*>(QZ::HOSTLIB::HostLib::processOf(instance));
    return process != nullptr ? process->getSynth() : nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    KeepFPMode keep;
    try {
        void* parent = const_cast<void*>(feature(features, LV2_UI__parent));
        void* instance = const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI));
        QZ::RTAS::Synth* synth = synthOf(instance);
        auto* editor = synth != nullptr ? dynamic_cast<QZ::RTAS::Editor*>(synth->getEditor()) : nullptr;
        // One editor window per instance: a second UI of it is refused.
        if (parent == nullptr || editor == nullptr || !editor->isNull())
            return nullptr;
        HostLink host;
        host.write = write;
        host.controller = controller;
        host.touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
        host.resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
        host.firstControlPort = QZ::HOSTLIB::HostLib::firstControlPort(instance);
        auto* ui = new EditorUI(*synth, *editor, host);
        if (!ui->open(parent)) {
            ui->close();
            delete ui;
            return nullptr;
        }
        *widget = ui->widget();
        return ui;
    } catch (...) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle)
{
    KeepFPMode keep;
    try {
        EditorUI::cleanUp(static_cast<EditorUI*>(handle));
    } catch (...) {
    }
}

void portEvent(LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*)
{
    // The editor polls its parameters; a port value coming back changes
    // nothing here.
}

int idle(LV2UI_Handle handle)
{
    KeepFPMode keep;
    auto* ui = static_cast<EditorUI*>(handle);
    if (ui->isCleanedUp())
        return 1;
    try {
        EditorUI::Call call(*ui);
        ui->idle();
    } catch (...) {
    }
    return 0;
}

const LV2UI_Idle_Interface kIdle = {idle};

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdle : nullptr;
}

const LV2UI_Descriptor kDescriptor = {KORVANE_EDITOR_URI, instantiate, cleanup, portEvent, extensionData};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
