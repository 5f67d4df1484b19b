// The connection switch of a modifier panel: the user drags it onto a knob
// to connect the modifier's modulator to that knob's parameter, or right-
// clicks it for the modulator's menu. This class owns the in-application
// drag format of such a drag and the data the drag carries; the knobs
// (their parameter pollers) accept it.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "uia/src/Events/DragDropData_UIA.h"

#include <cstdint>

namespace QZ::VANE::COMP {
class Modulator;
}

namespace QZ::VANE::GUI {

class DragDropConnectionSwitch : public HintSwitch, public QZ::VANE::DB::DatabaseOwner {
public:
    static constexpr const char* kModulationConnectionFormat = "Korvane.DragDropModulationConnection";
    static constexpr const char* kHint = "Drag & Drop on the parameter you want to assign";

    // What a connection drag carries: the modulator of the dragged switch.
    class ConnectionData : public QZ::UIA::DragDropData {
    public:
        explicit ConnectionData(QZ::VANE::COMP::Modulator* modulator) : m_pModulator(modulator) {}
        QZ::VANE::COMP::Modulator* m_pModulator; // not owned
    };

    static const char* getClassID() { return "DragDropConnectionSwitch"; }
    static QZ::XGL::Control* createControl() { return new DragDropConnectionSwitch(); }

    // Registers the drag format once per process.
    static void staticInit();
    static void staticDeInit() {}
    // The format's handle; 0 before staticInit.
    static uint32_t getModulationConnectionDNDHandle() { return s_uModulationConnectionHandle; }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void setModulator(QZ::VANE::COMP::Modulator* modulator) { m_aData.m_pModulator = modulator; }
    QZ::VANE::COMP::Modulator* getModulator() const { return m_aData.m_pModulator; }
    const ConnectionData& getConnectionData() const { return m_aData; }

protected:
    // Starts the in-application drag of the connection format.
    virtual void startDrag(int32_t x, int32_t y);

private:
    bool isConnectionFormat(const QZ::UIA::EventData* data) const;

    ConnectionData m_aData{nullptr}; // handed out by address, kept by the switch
    static inline uint32_t s_uModulationConnectionHandle = 0;
};

} // namespace QZ::VANE::GUI
