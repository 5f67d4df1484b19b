// What the tool and foot-controller panels reach beyond their component: the
// editor's form manager as a bar host (foot-controller form, preferences)
// and, through it, the rack view (showing and hiding the fixed tools).
#pragma once

namespace QZ::VANE::DB {
class Database;
}
namespace QZ::XGL {
class Form;
}

namespace QZ::VANE::GUI {

class BarHost;
class RackViewLink;

class ToolPanelLinks {
public:
    ToolPanelLinks() = delete;

    // Null without a database, a user-interface database or an editor.
    static BarHost* barHost(QZ::VANE::DB::Database* database);
    // Null while there is no rack view.
    static RackViewLink* rackView(QZ::VANE::DB::Database* database);
    // Shows the preferences on the page (2: the controllers and their
    // assignments); nothing without an editor.
    static void showPreferences(QZ::VANE::DB::Database* database, int page);
    // The hint text of the form's hint switch or hint selector with the ID
    // (empty: no hint); nothing for another control.
    static void setHint(QZ::XGL::Form& form, unsigned id, const char* text);
};

} // namespace QZ::VANE::GUI
