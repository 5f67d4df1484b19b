// The one drag and drop process of the program: started by a control that
// drags something inside the program's windows (kinds 1 to 3) or by the
// window system when files are dragged in from the desktop (kind 0). The
// manager turns mouse movement into the drag events 1300 to 1304, finds
// the target that accepts, asks the provider for the data, delivers the
// drop and sets the cursors. All state is static; main thread only.
#pragma once

#include "uia/src/Events/EventData_UIA.h"

#include <cstdint>

namespace QZ::GP {
struct Point;
} // namespace QZ::GP

namespace QZ::UIA {

class DragDropData;
class WindowBase;
using DragDropFormat = uint32_t;

class DragDropManager {
public:
    enum eStdFormat : uint32_t { eFileNames = 0x8000 };

    // The description of a process that the starter fills.
    struct DragProcessDescr {
        uint32_t kind = 0; // 0 desktop, 1 in the program, 2/3 with the source capturing the mouse
        DragDropFormat format = eFileNames;
        WindowBase* sourceWindow = nullptr;
        EventTarget* sourceTarget = nullptr; // kept, not used by the manager
        EventTarget* dataProvider = nullptr; // asked for the data (1302), told the end (1304)
        int32_t startX = 0;
        int32_t startY = 0;
        DragDropData* data = nullptr;
        bool ownsData = false; // the manager deletes the data at the end
        uint32_t reserved[4] = {0, 0, 0, 0};
        void* dragCursor = nullptr; // null: the default
        void* denyCursor = nullptr; // null: the default
    };

    // Formats: the file-names format, then the registered ones, each a new
    // bit above it.
    static void registerStandardFormat(eStdFormat format) { s_uFormats |= format; }
    static DragDropFormat getStandardFormat(eStdFormat format) { return format; }
    static DragDropFormat registerFormat(const char* name);
    static bool hasFormats() { return s_uFormats != 0; }
    static void unregisterAllFormats() { s_uFormats = 0; }

    // A process that still runs is ended first (its participants get 1304
    // and owned data is freed).
    static void startDragProcess(const DragProcessDescr& descr);
    static void endDragProcess();
    static bool isInAppDragProcess() { return s_bInProgress && s_descr.kind == 1; }
    static bool isInExtDragProcess() { return s_bInProgress && s_descr.kind == 0; }

    // A window's mouse event while a process runs; true when consumed.
    static bool handleDragEvent(WindowBase* window, uint32_t event, EventData* data);
    // The drag is at position (client coordinates) over window; true when
    // the window handled the drag-over.
    static bool onDrag(WindowBase* window, const GP::Point& position);
    static void onDragOutside();
    static bool onDrop(WindowBase* window);
    static bool onFinish(WindowBase* window);
    static void updateCursors(WindowBase* window, void* cursor);
    // From now until the next start no cursor changes and no 1304.
    static void cancelExtDragProcess();
    static void setDefaultCursors(void* drag, void* deny);

    static const DragProcessDescr& getProcessDescr() { return s_descr; }
    static const DragDropRequestEventData& getEventRecord() { return s_record; }

    static bool s_bInProgress;
    static bool s_bInDropProcessing;
    static bool s_bExtCancelled;
    static uint32_t s_uFormats;

private:
    static void sendFinished(WindowBase* window);
    static void fillEvent(DragDropEventData& event);

    static WindowBase* s_pLastWindow;
    static void* s_pDefaultDragCursor;
    static void* s_pDefaultDenyCursor;
    static DragProcessDescr s_descr;
    static DragDropRequestEventData s_record;
};

} // namespace QZ::UIA
