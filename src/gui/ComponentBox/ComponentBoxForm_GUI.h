// The frame form of the component box (a page of the left frame): the
// category tabs on top, the box below them in its drawn frame, and the info
// pane at the bottom. On a resize the info pane keeps its height at the
// bottom and the box takes the height left.
#pragma once

#include "src/database/DatabaseOwner_DB.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

class ComponentBox;
class ComponentBoxInfo;
class ComponentBoxReiter;

class ComponentBoxForm : public QZ::XGL::Form, public QZ::VANE::DB::DatabaseOwner {
public:
    enum eControl : uint32_t { eFrame = 1, eBox = 3, eTabs = 4, eInfo = 5 };
    // Pixels between the box and the info pane.
    static constexpr int32_t getDistanceBetween() { return 5; }
    // Pixels between the info pane and the form's bottom.
    static constexpr int32_t kBottomMargin = 19;
    // The frame around the box is this much higher than the box.
    static constexpr int32_t kFrameExtra = 4;

    static QZ::XGL::Form* create() { return new ComponentBoxForm(); }
    using QZ::XGL::Form::create;

    void resize(const QZ::GP::Point& size) override;
    // Shown, laid out, or reached by an event, the form follows the
    // database of the form manager it sits in.
    void setVisible(bool visible) override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    // Hands the database to the box and the tabs (the box to the pane).
    void onDatabaseSet() override;

    ComponentBox* getComponentBox() const;
    ComponentBoxReiter* getReiter() const;
    ComponentBoxInfo* getInfo() const;

private:
    // Takes the database of the form manager that holds the form (none
    // when it has forgotten its own, so that nothing here outlives it);
    // outside a form manager the database announced stays.
    void followWindowDatabase();
};

} // namespace QZ::VANE::GUI
