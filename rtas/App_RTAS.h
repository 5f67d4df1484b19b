// The application object's instance factory: the native process sends the
// application event 110001 with a CreateInstanceEventData that names it, and
// the application creates the plug-in interface and the audio class and
// writes the interface back into the record. The interface knows its native
// process before anything of the instance starts, so what the instance
// tells the user while it starts reaches the host's log.
#pragma once

#include "ab/src/InterfaceBase_AB.h"
#include "uia/src/Events/EventTarget_UIA.h"
#include "xgl/src/Resources/ResourceManager_XGL.h"
#include "xgl/src/Windows/App_XGL.h"

#include <memory>

namespace QZ::RTAS {

class NativeProcess;

struct CreateInstanceEventData : UIA::EventData {
    // The asking process (null: an interface of no host process).
    NativeProcess* m_pProcess = nullptr;
    QZ::AB::InterfaceBase* m_pInterface = nullptr;
    uint32_t m_uHostRate = 0; // the host's sample rate, 0 when not known yet
};

template <class TAudioClass, class TPlugIn, unsigned kInputs = 1u, unsigned kOutputs = 1u>
class App : public XGL::App {
public:
    static constexpr uint32_t kCreateInstanceEvent = 110001;
    // The skin's picture and font lists every editor draws from.
    static constexpr uint32_t kPictureListID = 1;
    static constexpr uint32_t kFontListID = 1;

    // The shared skin resources; false when the skin's lists cannot be read
    // (the instances then run without an editor).
    bool initResources() { return m_resources.init(kPictureListID, kFontListID); }
    void deInitResources() { m_resources.deInit(); }
    XGL::ResourceManager& getResourceManager() { return m_resources; }

    bool onEvent(uint32_t event, UIA::EventData* data) override
    {
        if (event == kCreateInstanceEvent)
            return createInstance(static_cast<CreateInstanceEventData*>(data));
        return UIA::Application::onEvent(event, data);
    }

private:
    bool createInstance(CreateInstanceEventData* data)
    {
        auto plugIn = std::make_unique<TPlugIn>();
        plugIn->setNativeProcess(data->m_pProcess);
        plugIn->attachInstrument(new TAudioClass(plugIn.get()), this);
        if (m_resources.isInitialised())
            plugIn->setResourceManager(&m_resources);
        // The instrument starts at the host's rate, so that its components
        // are made at it and not made again when the host's rate follows.
        if (data->m_uHostRate != 0)
            plugIn->notifySampleRateChange(data->m_uHostRate);
        if (!plugIn->init())
            return false;
        data->m_pInterface = plugIn.release();
        return true;
    }

    XGL::ResourceManager m_resources;
};

} // namespace QZ::RTAS
