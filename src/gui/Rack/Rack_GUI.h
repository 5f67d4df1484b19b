// The rack view: the user's rack as one vertical column of frames, one per
// visible component in rack order, each embedding the component's panel for
// its view mode. Every scroll the user makes is an undoable "Scroll Rack" step (a series
// of scrolls is one step). The view never rebuilds its frames inside an
// event: a structure, visibility or view-mode change disconnects the panels
// and counts a rebuild, which runs once the form manager's outermost event
// handler has finished. The view is also the drop target of component
// drags: it computes the drop position, shows the shadow, has its frames
// draw the drop marks and performs the drop as one undo transaction.
//
// Main thread only. Walks over the rack model's list hold the audio rack's
// read block (view access); the rebuild counters are plain integers of the
// main thread.
#pragma once

#include "src/database/BlockingUndoSubscriber_DB.h"
#include "src/database/DatabaseOwner_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/EasyScrollableForm_GUI.h"

#include <memory>

namespace QZ::VANE::COMP {
class Component;
}
namespace QZ::VANE::DB {
class Rack;
class UIDatabaseKV;
}

namespace QZ::VANE::GUI {

class KorvaneFormManagerKV;
class RackFrame;

class Rack : public EasyScrollableForm,
             public QZ::VANE::DB::DatabaseOwner,
             public QZ::VANE::DB::BlockingUndoSubscriber,
             public RackViewLink {
public:
    static constexpr uint32_t kBaseID = 100;
    static constexpr int32_t kScrollSequenceID = 13088;
    static constexpr const char* kScrollName = "Scroll Rack";
    static constexpr int kWheelStep = 60;
    static constexpr int kWheelCommandStep = 180;
    static constexpr uint32_t kWheelCommandBit = 0x20000000;
    static constexpr int kAutoScrollBand = 50;
    static constexpr int kAutoScrollStep = 10;
    // The shadow of a new component and where the pointer holds it.
    static constexpr int kNewShadowHeight = 80;
    static constexpr int kNewShadowGrab = 20;
    // The scroll pane's look.
    static constexpr uint32_t kHorzHandlePicture = 9;
    static constexpr uint32_t kHorzTrackPicture = 56;
    static constexpr uint32_t kVertHandlePicture = 743;
    static constexpr uint32_t kVertTrackPicture = 742;
    static constexpr uint32_t kUpButtonPicture = 58;
    static constexpr uint32_t kDownButtonPicture = 10;
    static constexpr int kScrollBarWidth = 18;
    // The rails: a mounting hole every rack unit.
    static constexpr int kRackUnit = 40;
    static constexpr int kHoleHeight = 6;
    static constexpr uint32_t kHoleColour = 0xFF08090B;
    static constexpr uint32_t kHoleLight = 0xFFA8AEB6;
    static constexpr uint32_t kRailEdge = 0xFF202327;

    Rack();
    ~Rack() override;

    static XGL::Form* create() { return new Rack(); }
    static const char* getName() { return "Rack"; }
    static uint32_t getBaseID() { return kBaseID; }
    static int getSpaceBetween() { return 0; }

    // ---- the form
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    bool init() override;
    void deInit() override;
    bool onDraw(UIA::Picture& picture, const GP::Region& update) override;
    void onDrawBackground(UIA::Picture& picture, const GP::Rect& background, const GP::Rect& clip) override;
    void getTotalSize(int& width, int& height) const override;
    bool onTimer(unsigned int timer) override;
    void shutDown() override;
    // Every scroll (bars, buttons, wheel, auto scroll) comes here and is
    // recorded as "Scroll Rack" unless redo steps exist, which a new step
    // would flush, or the view follows its scroll target after a rebuild:
    // then the view only moves.
    void setOrigin(GP::Point origin, bool unclamped) override;
    // The pane's own move, without recording.
    void moveOrigin(GP::Point origin, bool unclamped) { ScrollableForm::setOrigin(origin, unclamped); }

    // ---- the database
    void onDatabaseSet() override {}
    DB::Database* getDatabasePtr() override { return DatabaseOwner::getDatabasePtr(); }
    DB::Database* getDatabasePtr() const { return DatabaseOwner::getDatabasePtr(); }
    DB::Rack* getDBRack() const;
    DB::UIDatabaseKV* getUIDatabase() const;
    KorvaneFormManagerKV* getKVFormManager() const;

    // ---- rebuild
    // Disconnects the panels and counts a rebuild for after the event.
    void setFullReArrange();
    // After the form manager's outermost event: the counted rebuild, once
    // the database is initialised.
    void onEventHandlerFinished();
    void reArrange();
    void disconnectComponents();
    void disableComponentUI(unsigned long uiID);
    void switchComponentVisible(COMP::Component* component);
    bool isRebuildPending() const { return m_iPendingRebuilds > 0; }
    int getRebuildCount() const { return m_iRebuildCount; }

    void scrollToComponent(COMP::Component* component, bool deferred);
    COMP::Component* getScrollTarget() const { return m_pScrollTarget; }

    // ---- tools and sizes
    // (the tool bar's buttons and the tool panels reach these as the form
    // manager's rack view link)
    bool getTunerVisibility() const override;
    bool getMetronomVisibility() const override;
    bool getPlayerVisibility() const override;
    bool getSecondPlayerVisibility() const override;
    void switchTunerVisibility() override;
    void switchMetronomVisibility() override;
    void switchPlayerVisibility() override;
    void switchSecondPlayerVisibility() override;
    void minimizeAll() override;
    void restoreAll() override;
    bool isAllMinimized() const { return m_bAllMinimized; }

    // ---- lookups
    RackFrame* getFrameFor(const COMP::Component* component) const;
    // The frame under a point of the view (y shifted by the origin); a point
    // on a frame's top row belongs to none.
    RackFrame* getRackFrameAt(const GP::Point& point) const;
    RackFrame* getDeepestRackFrame() const;
    COMP::Component* getPrevVisibleComponent(const COMP::Component* component) const;
    COMP::Component* getNextVisibleComponent(const COMP::Component* component) const;

    // ---- auto scroll
    void startAutoScroll() { m_bAutoScroll = true; }
    void stopAutoScroll() { m_bAutoScroll = false; }
    bool isAutoScrolling() const { return m_bAutoScroll; }
    void doAutoScroll();

    void removeEverything();

    // ---- drag and drop
    void startDragNDrop(COMP::Component* component, COMP::Component* grabbed);
    bool onDragDropRequest(UIA::DragDropRequestEventData* event) override;
    bool onDragDropReceive(UIA::DragDropReceiveEventData* event) override;
    bool onDragDropGetData(UIA::DragDropGetDataEventData* event) override;
    bool onDragDropLeaved(UIA::DragDropLeavedEventData* event) override;
    bool onDragDropFinished(UIA::DragDropFinishedEventData* event) override;
    void onDrag(const GP::Point& point);
    void setDropPosition(const GP::Point& point);
    void onDrop();
    bool isDroppingPossibe(COMP::Component* before, COMP::Component* dragged) const;
    RackFrame* getDropBeforeFrame() const;
    RackFrame* getDropAfterFrame() const;
    COMP::Component* getDropBefore() const { return m_pDropBefore; }
    COMP::Component* getDraggedComponent() const { return m_pDraggedComponent; }
    COMP::Component* getPreviewComponent() const { return m_pPreviewComponent; }
    bool isDragOver() const { return m_bDragOver; }
    // Deletes the preview component of a drag from the component box (the
    // drag ended, or the database is going).
    void releasePreview();
    const GP::Point& getGrabOffset() const { return m_grabOffset; }

private:
    // The audio rack's read block for a walk over the rack model; nested
    // walks of the view share the outermost block.
    class ViewBlock {
    public:
        explicit ViewBlock(const Rack& rack);
        ~ViewBlock() { --m_rDepth; }
        ViewBlock(const ViewBlock&) = delete;
        ViewBlock& operator=(const ViewBlock&) = delete;

    private:
        int& m_rDepth;
        AUDIO::RackBlocker m_aBlocker;
    };

    void requestRebuild();
    static void drawRail(UIA::Picture& picture, const GP::Rect& rail);
    void rebuild();
    void invalidateToolBar();
    void switchDeckVisibility(COMP::Component* deck);
    void allocPanePictures();
    void releasePanePictures();
    int frameBottomOfGroup(const COMP::Component* component, const RackFrame& frame) const;
    COMP::Component* previewFor(int32_t tableID);
    void insertDropped(COMP::Component* component, bool isNew);
    COMP::Component* markedPrevious() const;

    int m_iRebuildsRunning = 0;
    int m_iPendingRebuilds = 0;
    int m_iRebuildCount = 0;
    GP::Point m_dragPoint;
    bool m_bAutoScroll = false;
    COMP::Component* m_pDropBefore = nullptr;
    COMP::Component* m_pDraggedComponent = nullptr;
    bool m_bDragOver = false;
    bool m_bAllMinimized = false;
    GP::Point m_grabOffset;
    int m_iTotalWidth = 0;
    int m_iTotalHeight = 0;
    bool m_bDrawBackground = true;
    COMP::Component* m_pScrollTarget = nullptr;
    // False while a rebuild moves the view (it follows its scroll target
    // and keeps its origin within the content).
    bool m_bRecordScrolls = true;
    // Made for the drop rules of a drag from the component box: one per drag
    // and type, released when the drag ends. Owned.
    COMP::Component* m_pPreviewComponent = nullptr;
    int m_iViewBlocks = 0;
    bool m_bPanePictures = false;
    // Lets the "Scroll Rack" steps outlive the view: nulled when it goes.
    std::shared_ptr<Rack*> m_pSelf;
};

} // namespace QZ::VANE::GUI
