// A scrolling editor of the controller layer's lists, one row per entry:
// the abstract controllers (pedal list) with their learned controls,
// targets and ranges, or the preset and bank selectors. The rows are
// rebuilt wholesale from the layer at the timer tick after a change notice,
// so a burst of changes costs one rebuild; other threads only set flags.
#pragma once

#include "src/database/AELayer_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/Event_AUDIO.h"
#include "src/gui/Assignment/AssignmentNotice_GUI.h"
#include "src/gui/EasyScrollableForm_GUI.h"
#include "xgl/src/Controls/ControlListener_XGL.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace QZ::XGL {
class SubFormControl;
}
namespace QZ::VANE::GUI {

class AELEditor : public EasyScrollableForm,
                  public QZ::VANE::DB::DatabaseOwner,
                  public QZ::XGL::ControlListener,
                  public AssignmentNoticeListener {
public:
    using AbstractFingerprint = QZ::VANE::AUDIO::Event::AbstractEventFingerprint;
    // Headers, footers and add buttons of the editor's form.
    enum eControl : uint32_t {
        eAELHeader1 = 8,
        eAELHeader2 = 5,
        eAELFooter = 6,
        eAddPedal = 10,
        ePresetHeader = 9,
        ePresetFooter = 7,
        eAddPreset = 12,
        eBankFooter = 14,
        eAddBank = 4,
        eUnused1 = 11,
        eUnused2 = 13,
    };
    static constexpr uint32_t kBaseID = 99000;
    static constexpr uint32_t kAELRowForm = 46;
    static constexpr uint32_t kPresetRowForm = 248;
    // An add button sits this far right of and below its footer's top left.
    static constexpr int32_t kButtonX = 9;
    static constexpr int32_t kButtonDY = 5;
    static constexpr int32_t kTop = 2;

    AELEditor();
    ~AELEditor() override;

    static const char* getName() { return "AELEditor"; }
    static QZ::XGL::Form* create() { return new AELEditor(); }
    static uint32_t getBaseID() { return kBaseID; }
    static int32_t getIndent() { return 0; }
    static int32_t getDistanceBetween() { return 0; }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void resize(const QZ::GP::Point& size) override;
    bool init() override;
    bool onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& update) override;
    void onDrawBackground(QZ::UIA::Picture& picture, const QZ::GP::Rect& background, const QZ::GP::Rect& clip) override;
    using QZ::XGL::ScrollableForm::onDrawBackground;
    void onDatabaseSet() override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void onAssignmentNotice() override;
    void onDatabaseGone() override;

    void setShowAEL(bool show) { m_bShowAEL = show; }
    void setShowPresets(bool show) { m_bShowPresets = show; }
    bool getShowAEL() const { return m_bShowAEL; }
    bool getShowPresets() const { return m_bShowPresets; }

    // Any thread: the rows are rebuilt, or refilled, at the next tick.
    void scheduleReArrange() { m_bReArrange.store(true); }
    void updateAssignments() { m_bAssignmentsChanged.store(true); }
    bool isReArrangeScheduled() const { return m_bReArrange.load(); }

    void reArrange();
    int32_t getRowCount() const { return m_iRowCount; }
    QZ::VANE::DB::AELayer* getLayer() const;

protected:
    // A new row control for the list kind (form 46 of class "AELElement" for
    // abstract controllers, else 248 of "PresetElement").
    virtual QZ::XGL::SubFormControl* makeRow();

private:
    void removeCustomControls();
    void showFixed(uint32_t id, bool show);
    void moveTo(uint32_t id, int32_t x, int32_t y);
    int32_t heightOf(uint32_t id) const;
    void addFooter(uint32_t footer, uint32_t button, int32_t& y);
    void addList(const QZ::VANE::DB::AELayer::tPotentialList& list, int32_t& y);
    void addElement(AbstractFingerprint abstract, int32_t& y);
    void addControl(int32_t x, QZ::XGL::SubFormControl* row, int32_t& y);
    void refreshRows();

    int32_t m_iRowCount = 0;
    std::atomic<bool> m_bReArrange{true};
    std::atomic<bool> m_bAssignmentsChanged{true};
    bool m_bShowPresets = true;
    bool m_bShowAEL = true;
    bool m_bBackgroundEnabled = true;
    std::recursive_mutex m_aLock;
};

} // namespace QZ::VANE::GUI
