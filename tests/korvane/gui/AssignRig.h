// Test support for the preferences panel and the assignment editor: the
// parameter controls' rack with its controller layer wired to the database,
// a preference store of the tests' own, and forms built in code.
#pragma once

#include "ControlsRig.h"

#include "gp/src/Common/Registry_GP.h"
#include "src/database/AELayer_DB.h"
#include "src/database/RealTimeControlDB_DB.h"
#include "src/database/RemoteControlDatabase_DB.h"
#include "src/gui/Assignment/RegisterAssignmentClasses_GUI.h"
#include "xgl/src/Controls/SwitchControl_XGL.h"

namespace assign_test {

using QZ::GP::Registry;
using namespace xgl_test;
using QZ::VANE::COMP::ParameterBase;

struct AssignRig : RegionPool {
    AssignRig()
    {
        Registry::init("QZ Korvane", "korvane-assign");
        Registry::removeAll(Registry::eSetApplication);
        QZ::VANE::GUI::registerVaneControls();
        QZ::VANE::GUI::registerAssignmentClasses();
        rig.db.announceDatabase(remote());
    }
    ~AssignRig() override
    {
        Registry::removeAll(Registry::eSetApplication);
        Registry::deInit();
        QZ::VANE::GUI::deInitVaneControls();
    }
    QZ::VANE::DB::RemoteControlDatabase& remote() { return rig.db.getRealTimeControlDB()->getRemoteControlDB(); }
    QZ::VANE::DB::AELayer& layer() { return remote().getAELayer(); }

    template <class T>
    static T* add(QZ::XGL::Form& form, T* control, uint32_t id, const Rect& rect = Rect(0, 0, 20, 20))
    {
        control->setID(id);
        control->setPosition(rect);
        form.addControl(control);
        return control;
    }
    // A value report of a switch or menu, as a click sends it.
    static void press(QZ::XGL::Control& control, uint32_t value = 1)
    {
        QZ::XGL::SwitchEventData report;
        report.uiaEvent = QZ::XGL::eCtlValueChanged;
        report.value = value;
        control.notifyListeners(QZ::XGL::eCtlValueChanged, &report, false);
    }
    static int readInt(const char* key, int defaultValue)
    {
        int value = defaultValue;
        Registry::get(key, defaultValue, value, Registry::eGetApplicationThenShared);
        return value;
    }
    static unsigned readUnsigned(const char* key, unsigned defaultValue)
    {
        unsigned value = defaultValue;
        Registry::get(key, defaultValue, value, Registry::eGetApplicationThenShared);
        return value;
    }
    static std::string readString(const char* key)
    {
        std::string value;
        Registry::get(key, "", value, Registry::eGetApplicationThenShared);
        return value;
    }

    controls_test::AmpRig rig;
};

} // namespace assign_test
