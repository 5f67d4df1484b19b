// One level of the modulation menus whose connection rows are drawn as a
// small skin form (form 360: the other end's name, an amount slider and a
// percent field). Clicking a connection row does not close the menu: the
// same form opens over the row as an in-place editor, and every change of
// the slider or the percentage is written at once into the modulation
// matrix. Other rows behave like every menu row.
#pragma once

#include "src/gui/Assignment/ModulationEnds_GUI.h"
#include "xgl/src/Controls/SubFormControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"
#include "xgl/src/Detail/StandardMenuControl_XGL.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>

namespace QZ::VANE::DB {
class Database;
}

namespace QZ::VANE::GUI {

class ModulationSubMenu : public QZ::XGL::DETAIL::StandardMenuControl {
public:
    static constexpr uint32_t kCellFormID = 360;
    static constexpr uint32_t kEditorID = 126;
    enum eCellControl : uint32_t { eName = 1, eSlider = 18, ePercent = 5 };

    // A connection row: the amount and the other end of the connection (a
    // modulator in the parameter menu, a parameter in the modulator menu).
    class ModMenuEntry : public QZ::XGL::DETAIL::CommonMenuEntry {
    public:
        static constexpr int32_t kType = eMenuEntryApplication;
        ModMenuEntry(std::string text, float amount, ModulationEnd end)
            : CommonMenuEntry(std::move(text)), m_fAmount(amount), m_aEnd(std::move(end))
        {
        }
        int32_t getMenuEntryType() const override { return kType; }
        float getAmount() const { return m_fAmount; }
        void setAmount(float amount) { m_fAmount = amount; }
        const ModulationEnd& getEnd() const { return m_aEnd; }

    private:
        float m_fAmount = 0.5f;
        ModulationEnd m_aEnd;
    };

    // What a level needs of its menu: the database and the fixed end of the
    // connections it lists.
    class Owner {
    public:
        virtual QZ::VANE::DB::Database* getMenuDatabase() const = 0;
        virtual const ModulationEnd& getFixedEnd() const = 0;
        // True for the modulator menu (rows are parameters).
        virtual bool listsTargets() const = 0;

    protected:
        ~Owner() = default;
    };

    ModulationSubMenu(QZ::XGL::PopupMenuControlBase& owner, const QZ::XGL::DETAIL::tMenuIndexPath& path,
                      int firstEntryOffset);
    ~ModulationSubMenu() override;

    void setSourceMenu() { m_bSourceMenu = true; }
    bool isSourceMenu() const { return m_bSourceMenu; }

    void onInit(QZ::XGL::Form* form) override;
    int getOptimalColumnWidth(int column) override;
    bool isCellEditable(int row, int column) const override;
    void getCellValue(int row, int column, QZ::XGL::AlphaNumericalValue& value) override;
    void drawListCell(QZ::UIA::Picture& picture, int row, int column, const QZ::GP::Rect& rect) override;
    bool startEditMode(int row, int column) override;
    bool endEditMode(bool accept) override;
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    // Fills a form of layout 360 from the row's entry.
    void setupForm(QZ::XGL::Form& form, int row);

    // The slider law: fine steps for small amounts.
    static float amountToSlider(float amount);
    static float sliderToAmount(float slider);
    static float percentToAmount(float percent) { return percent * 0.01f; }
    // Writes the amount of the edited row's connection; false when either
    // end is gone.
    bool applyAmount(int row, float amount);

    QZ::XGL::SubFormControl* getEditor() const { return m_pEditor; }

private:
    ModMenuEntry* connectionAt(int row) const;
    Owner* owner() const;
    QZ::XGL::Control& editor() const;

    QZ::XGL::Form m_aCellForm;
    bool m_bCellForm = false;
    bool m_bSourceMenu = false;
    QZ::XGL::SubFormControl* m_pEditor = nullptr; // owned by the list's inner form
};

} // namespace QZ::VANE::GUI
