// The creation parameters of a window, filled by the caller and handed to a
// create operation; every window kind takes this same record.
#pragma once

#include "gp/src/Common/Rect_GP.h"
#include "gp/src/Common/ResizableArray_GP.h"
#include "uia/src/Services/WindowBase_UIA.h"

#include <cstdint>

namespace QZ::UIA {

struct WindowState;

struct WindowBase::CreateData {
    enum eFlags : uint32_t {
        eSizeGiven = 0x01,
        ePositionGiven = 0x02,
        eClientSize = 0x04,     // the size is the content's, else the frame's
        eClientPosition = 0x08, // the position is the content's, else the frame's
        eTitleGiven = 0x10,
        eDefault = 0x20,        // set by default; nothing here reads it
        eParentGiven = 0x40,
        eDialogResource = 0x80, // dialogs only: built from the named dialog resource
        eFullScreen = 0x10000,
    };
    // The style bit that puts a window into the program's top window group.
    static constexpr uint32_t kStyleTopGroup = 0x100;
    static constexpr uint32_t kInitialTitleSize = 16;

    CreateData();
    CreateData(const CreateData&) = delete;
    CreateData& operator=(const CreateData&) = delete;

    // Back to the defaults: flags 0x20, everything else 0 or empty.
    void initBase();
    // Copies the title (a longer one gets a buffer of exactly its size) and
    // sets eTitleGiven.
    void setTitle(const char* title);
    const char* getTitle() const { return m_title.getReadBuffer(); }
    void setParent(WindowBase* parent);
    void setStyle(uint32_t style) { m_uStyle = style; }
    // Takes the position and size a saved state knows.
    void setFromWindowState(const WindowState& state);

    uint32_t m_uFlags = eDefault;
    uint32_t m_uStyle = 0;
    GP::Rect m_rect;
    GP::ResizableArray<char> m_title;
    uint32_t m_uReserved = 0;
    WindowBase* m_pParent = nullptr;
    uint32_t m_uDialogResource = 0; // low 16 bits name the dialog resource
};

} // namespace QZ::UIA
