// The component box: the palette of component types of one category, one
// icon per type in a grid that fills columns from top to bottom and
// scrolls sideways. Hovering an icon highlights it and explains it in the
// info pane below (until an icon is clicked: then the clicked one stays
// explained); a double click appends the type to the rack with the
// components it brings, as one undo step; dragging an icon carries the type
// into the rack view; a rack component dropped on the box leaves the rack.
// Main thread only.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/gui/EasyScrollableForm_GUI.h"

#include <cstdint>
#include <string>

namespace QZ::VANE::COMP {
class Component;
}

namespace QZ::VANE::DB {
class ComponentsDatabase;
class Rack;
class UIDatabaseKV;
}

namespace QZ::XGL {
class PictureManager;
}

namespace QZ::VANE::GUI {

class ComponentBoxInfo;
class ComponentIcon;

class ComponentBox : public EasyScrollableForm, public QZ::VANE::DB::DatabaseOwner {
public:
    static QZ::XGL::Form* create() { return new ComponentBox(); }
    using EasyScrollableForm::create;
    static const char* getName() { return "ComponentBox"; }
    // An icon's control ID is its type's table ID plus this.
    static constexpr int32_t getIconsBaseID() { return 1000; }
    // Pixels between icons.
    static constexpr int32_t getSpaceBetween() { return 1; }
    // The frame form's control holding the info pane.
    static constexpr uint32_t kInfoControlID = 5;

    ~ComponentBox() override;

    bool init() override;
    void onDatabaseSet() override;

    // Shows a category: selection, press and hover are cleared, the icons
    // and info pages made anew, and the category's own page shown when it
    // has one.
    void setCategory(const std::string& name);
    const std::string& getCategory() const { return m_category; }
    void addIcons();
    void removeIcons();
    void arrangeIcons();
    void doLayout() { arrangeIcons(); }

    void getTotalSize(int& width, int& height) const override;
    int getTotalWidth() const;
    int getTotalHeight() const;
    // The rows of the grid: the cells that fit the form's height, fewer
    // where the category fits into the columns the view shows.
    int getNumRows() const;
    // The number of types of the shown category; 0 without a database.
    int getIconCount() const;
    int getRow(int index) const;
    int getCol(int index) const;
    QZ::GP::Point getElementsPosition(int index) const;
    // The table ID of the enabled, visible icon under the point (view
    // coordinates); -1 when none.
    int getComponentIDAt(const QZ::GP::Point& point) const;
    void setExplaination(int tableID);
    ComponentBoxInfo* getInfoControl() const;

    int32_t getPressedID() const { return m_iPressedID; }
    int32_t getHoveredID() const { return m_iHoveredID; }
    int32_t getSelectedID() const { return m_iSelectedID; }
    QZ::GP::Point getCellSize() const { return {m_iIconWidth, m_iIconHeight}; }
    ComponentIcon* getIcon(int tableID) const;

    bool onDragDropRequest(QZ::UIA::DragDropRequestEventData* event) override;
    bool onDragDropReceive(QZ::UIA::DragDropReceiveEventData* event) override;
    bool onDragDropGetData(QZ::UIA::DragDropGetDataEventData* event) override;
    bool onDragDropLeaved(QZ::UIA::DragDropLeavedEventData* event) override;
    bool onDragDropFinished(QZ::UIA::DragDropFinishedEventData* event) override;
    bool onMouseLDown(QZ::GP::Point point, unsigned long modifiers) override;
    bool onMouseLUp(QZ::GP::Point point, unsigned long modifiers) override;
    bool onMouseLDblClick(QZ::GP::Point point, unsigned long modifiers) override;
    bool onMouseMove(QZ::GP::Point last, QZ::GP::Point now, unsigned long modifiers) override;
    bool onMouseLDrag(QZ::GP::Point last, QZ::GP::Point now, unsigned long modifiers) override;
    bool onTimer(unsigned int id) override;

    // The drag shadow over the box: the pressed look of the type dragged.
    void onDrag(const QZ::GP::Point& point, QZ::VANE::COMP::Component* component);
    // The pressed icon lets go.
    void onDrop();

private:
    struct tPanePicture {
        ePanel panel;
        uint32_t pictureID;
    };
    // The horizontal bar's handle and track and its two buttons.
    static const tPanePicture kPanePictures[4];

    void releasePanePictures();
    QZ::VANE::DB::ComponentsDatabase* getComponentsDatabase() const;
    QZ::VANE::DB::Rack* getRack() const;
    QZ::VANE::DB::UIDatabaseKV* getUIDatabase() const;
    // Appends the type and the components it brings as one undo step.
    void insertComponent(int tableID);
    // Where a view point lies in the window.
    QZ::GP::Point viewToWindow(QZ::GP::Point point) const;
    void resizeToContent();
    void showLook(int tableID, int look);

    std::string m_category;
    int32_t m_iPressedID = -1;
    int32_t m_iHoveredID = -1;
    int32_t m_iSelectedID = -1;
    QZ::GP::Point m_mouseDownPoint;
    // The grid cell: the largest icon met since the box was made.
    int32_t m_iIconWidth = 0;
    int32_t m_iIconHeight = 0;
    // The manager whose pictures the pane shows; null while none are held.
    QZ::XGL::PictureManager* m_pPanePictures = nullptr;
};

} // namespace QZ::VANE::GUI
