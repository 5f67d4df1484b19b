/*
 * Runs a file chooser drawn entirely by hand in one dialog window, with fixed rectangles used for
 * both painting and hit testing. Mouse, key and character events change the folder, selection,
 * name or type, and then ask for a repaint. accept and the cancel paths end in finish, which
 * closes the dialog and then hands the answer to the caller's function. The window can run modally
 * inside a call, or stay open without a loop of its own, in which case the single shared instance
 * keeps it alive.
 */
#include "uia/src/Services/FileChooserWindow_UIA.h"

#include "gp/src/Common/StringHelpers_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/DeviceContext_UIA.h"
#include "uia/src/Services/DialogDrawing_UIA.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

// The chooser's layout in client coordinates (520 x 400): what it is for
// (the caller's caption) on top, the folder's place with its Up button, the
// list, the type menu, the name when saving, the buttons.
constexpr int32_t kMargin = 10;
const GP::Rect kCaption(kMargin, 6, 510, 24);
const GP::Rect kUpButton(430, 30, 510, 52);
const GP::Rect kList(kMargin, 60, 510, 300);
const GP::Rect kTypeButton(60, 308, 510, 330);
const GP::Rect kNameField(60, 338, 510, 360);
const GP::Rect kCancelButton(330, 368, 410, 392);
const GP::Rect kOkButton(430, 368, 510, 392);
constexpr size_t kMaxNameLength = 255;

// Layer key codes the chooser answers.
constexpr uint32_t kKeyEscape = 1, kKeyBackspace = 5, kKeyReturn = 13, kKeyUp = 129, kKeyDown = 130,
                   kKeyEnter = 159;

const char* okLabel(FileDialog::eFileAction action)
{
    switch (action) {
    case FileDialog::eSaveFile: return "Save";
    case FileDialog::eChooseFolder: return "Choose";
    default: return "Open";
    }
}

// The chooser's state and behaviour. Rows, selection and scroll position are indexes into
// m_entries and are reset whenever the folder is listed again; the type is an index into
// m_choices, which in turn holds indexes into the request's type menu.
class tChooserDialog : public Dialog {
public:
    tChooserDialog(const FileChooser::tRequest& request, FileChooser::tDone done)
        : m_request(request)
        , m_done(std::move(done))
        , m_folder(request.folder)
        , m_name(request.proposedName)
    {
        // Separators are left out but the original indexes are kept: a menu of "A", "-", "B" with
        // the all-files item gives 0, 2, -1, and a first entry of 2 then selects choice 1.
        for (size_t i = 0; i < request.typeMenu.size(); ++i)
            if (request.typeMenu[i] != "-")
                m_choices.push_back(int32_t(i));
        if (request.allFilesItem)
            m_choices.push_back(-1);
        const auto first = std::find(m_choices.begin(), m_choices.end(), request.firstEntry);
        // A first entry that is not among the choices falls back to the first choice.
        m_nChoice = first == m_choices.end() ? 0 : int32_t(first - m_choices.begin());
        // The dialog hears of the type before the first listing, in the same order as in
        // chooseType.
        if (!m_choices.empty())
            m_request.dialog->onTypeMenuChoice(m_choices[size_t(m_nChoice)]);
        relist();
    }

    bool onEvent(uint32_t event, EventData* data) override
    {
        switch (event) {
        case eEvtPaint:
            paint(*static_cast<WindowBase::PaintEventData*>(data)->getDeviceContext());
            return true;
        case eEvtMouseButton:
            onMouse(*static_cast<MouseButtonEventData*>(data));
            return true;
        case eEvtMouseWheel:
            // Three rows for each unit of delta; a positive delta moves towards the top of the
            // list.
            scrollBy(-static_cast<MouseWheelEventData*>(data)->delta * 3);
            return true;
        case eEvtKeyDown:
            // Only the low 16 bits are compared, so whatever the upper bits hold does not change
            // the key.
            return onKey(static_cast<KeyDownEventData*>(data)->key & 0xFFFF);
        case eEvtChar:
            return onCharacter(uint8_t(static_cast<CharEventData*>(data)->character));
        case eEvtCloseQuery:
        case eEvtDialogCloseQuery:
            static_cast<BoolQueryEventData*>(data)->allowed = true; // closing is cancelling
            return true;
        default:
            return Dialog::onEvent(event, data);
        }
    }

private:
    static int32_t rowHeight() { return DialogDrawing::getLineHeight() + 4; }
    // Whole rows only: a line height of 14 makes rows of 18, and the 240-pixel list shows 13. At
    // least one row keeps the scroll arithmetic valid for a very tall font.
    static int32_t visibleRows() { return std::max(1, kList.getHeight() / rowHeight()); }
    bool saving() const { return m_request.action == FileDialog::eSaveFile; }

    void relist()
    {
        m_entries = FileChooser::listFolder(m_folder, m_request);
        // The old indexes mean nothing in the new list.
        m_nSelected = -1;
        m_nTop = 0;
        invalidate();
    }

    void enter(const std::string& folder)
    {
        // The argument may refer to a path inside m_entries, so it is copied before relist
        // replaces them.
        m_folder = folder;
        relist();
    }

    // Ends the dialog, then answers; the answer may show another chooser.
    void finish(const std::string& path)
    {
        // An empty path means cancelled. The path may belong to an entry or to m_folder, so the
        // answer takes its own copy before the dialog ends.
        FileChooser::tAnswer answer;
        answer.chosen = !path.empty();
        answer.path = path;
        // Moved to a local so that the answer is given at most once and the call after endDialog
        // does not go through a member.
        const FileChooser::tDone done = std::move(m_done);
        m_done = nullptr;
        endDialog();
        if (done)
            done(answer);
    }

    void select(int32_t index)
    {
        if (m_entries.empty())
            return;
        // Clamping lets the arrow keys pass an index one step outside the list and stay on the
        // first or last entry.
        m_nSelected = std::clamp(index, 0, int32_t(m_entries.size()) - 1);
        if (m_nSelected < m_nTop)
            m_nTop = m_nSelected;
        // Scrolls just far enough: with 13 visible rows and the top at 0, selecting entry 13 moves
        // the top to 1.
        if (m_nSelected >= m_nTop + visibleRows())
            m_nTop = m_nSelected - visibleRows() + 1;
        const FileChooser::tEntry& entry = m_entries[size_t(m_nSelected)];
        // Picking a file while saving proposes its name; picking a folder leaves the typed name
        // alone.
        if (saving() && !entry.folder)
            m_name = entry.name;
        invalidate();
    }

    void scrollBy(int32_t rows)
    {
        // The largest top that still fills the list: 20 entries and 13 rows give 7, and a list
        // that fits gives 0.
        const int32_t last = std::max(0, int32_t(m_entries.size()) - visibleRows());
        m_nTop = std::clamp(m_nTop + rows, 0, last);
        invalidate();
    }

    void chooseType(int32_t choice)
    {
        m_bTypeMenuOpen = false;
        // Callers pass -1 to close the menu without a choice. The listing and selection are then
        // kept.
        if (choice < 0 || choice >= int32_t(m_choices.size())) {
            invalidate();
            return;
        }
        m_nChoice = choice;
        m_request.dialog->onTypeMenuChoice(m_choices[size_t(m_nChoice)]);
        relist();
    }

    // The type menu opens upwards from its button, one row per choice.
    GP::Rect typeMenuRect() const
    {
        // The 2 is for the outline above and below: three rows of 18 make 56, so the menu's top is
        // at 308 - 56 = 252.
        const int32_t height = int32_t(m_choices.size()) * rowHeight() + 2;
        return GP::Rect(kTypeButton.x1, std::max(0, kTypeButton.y1 - height), kTypeButton.x2, kTypeButton.y1);
    }
    GP::Rect typeMenuRow(int32_t choice) const
    {
        // Rows lie one pixel inside the outline, matching the 1 that onMouse subtracts before it
        // divides.
        const GP::Rect menu = typeMenuRect();
        return GP::Rect(menu.x1 + 1, menu.y1 + 1 + choice * rowHeight(), menu.x2 - 1,
                        menu.y1 + 1 + (choice + 1) * rowHeight());
    }

    // Return, the OK button or a double click.
    void accept()
    {
        const FileChooser::tEntry* selected =
            m_nSelected >= 0 && m_nSelected < int32_t(m_entries.size()) ? &m_entries[size_t(m_nSelected)] : nullptr;
        switch (m_request.action) {
        case FileDialog::eSaveFile:
            // A selected folder goes before the typed name, so it is opened and nothing is saved
            // yet. With no folder selected, an empty name does nothing.
            if (selected && selected->folder)
                enter(selected->path);
            else if (!m_name.empty())
                finish(FileChooser::pathInFolder(m_folder, m_name));
            return;
        case FileDialog::eChooseFolder:
            // Without a selected folder the folder being shown is the choice.
            finish(selected && selected->folder ? selected->path : m_folder);
            return;
        default:
            // A folder is opened and the chooser stays up; only a file ends it, and no selection
            // does nothing.
            if (selected && selected->folder)
                enter(selected->path);
            else if (selected)
                finish(selected->path);
            return;
        }
    }

    void onMouse(const MouseButtonEventData& mouse)
    {
        if (mouse.action == 2)
            return;
        const int32_t x = mouse.x;
        const int32_t y = mouse.y;
        // While the menu is open it takes the click first, even one on a button or the list
        // beneath it.
        if (m_bTypeMenuOpen) {
            // A click on a choice takes it; anywhere else closes the menu.
            const GP::Rect menu = typeMenuRect();
            // A click on the bottom outline gives a row one past the last, which chooseType treats
            // as no choice. On the top outline -1 / rowHeight() is 0, so it counts as the first
            // row.
            chooseType(menu.contains(x, y) ? (y - menu.y1 - 1) / rowHeight() : -1);
            return;
        }
        if (kList.contains(x, y)) {
            // With rows of 18 and the top at 5, a click at y = 100 is row 5 + 40 / 18 = 7.
            const int32_t row = m_nTop + (y - kList.y1) / rowHeight();
            // A click below the last entry keeps the current selection.
            if (row < int32_t(m_entries.size())) {
                select(row);
                // When choosing a folder, accept would return the selected one, so a double click
                // enters it instead and leaves choosing to the button.
                const bool openFolder = m_request.action == FileDialog::eChooseFolder && m_entries[size_t(row)].folder;
                if (mouse.action == 3)
                    openFolder ? enter(m_entries[size_t(row)].path) : accept();
            }
        } else if (kUpButton.contains(x, y)) {
            enter(FileChooser::parentFolder(m_folder));
        } else if (kTypeButton.contains(x, y) && !m_choices.empty()) {
            // Reached only when there are choices, since otherwise the type button is not painted.
            m_bTypeMenuOpen = true;
            invalidate();
        } else if (kCancelButton.contains(x, y)) {
            finish({});
        } else if (kOkButton.contains(x, y)) {
            accept();
        }
    }

    bool onKey(uint32_t key)
    {
        switch (key) {
        // With nothing selected, both arrows start at the first entry; for the down key this comes
        // from -1 + 1.
        case kKeyUp: select(m_nSelected < 0 ? 0 : m_nSelected - 1); return true;
        case kKeyDown: select(m_nSelected + 1); return true;
        case kKeyReturn:
        case kKeyEnter: accept(); return true;
        case kKeyEscape:
            // The first Escape closes an open menu; only the next one cancels the chooser.
            if (m_bTypeMenuOpen)
                chooseType(-1);
            else
                finish({});
            return true;
        case kKeyBackspace:
            // While saving, the key edits the name and does nothing once it is empty; in the other
            // modes it goes up one folder.
            if (saving() && !m_name.empty()) {
                m_name.pop_back();
                invalidate();
            } else if (!saving()) {
                enter(FileChooser::parentFolder(m_folder));
            }
            return true;
        default:
            return false; // typed characters follow as character events
        }
    }

    bool onCharacter(uint8_t c)
    {
        // Control characters and delete are refused. The unsigned byte lets Mac Roman characters
        // from 0x80 up pass the comparison with 0x20.
        if (!saving() || c < 0x20 || c == 0x7F || m_name.size() >= kMaxNameLength)
            return false;
        m_name += char(c);
        invalidate();
        return true;
    }

    std::string typeLabel() const
    {
        if (m_choices.empty())
            return {};
        const int32_t entry = m_choices[size_t(m_nChoice)];
        return entry < 0 ? FileChooser::kAllFilesLabel : m_request.typeMenu[size_t(entry)];
    }

    void paint(DeviceContext& dc)
    {
        Picture* surface = dc.getSurface();
        if (!surface)
            return;
        const DialogLook::tColours& colours = DialogDrawing::getColours();
        const GP::Rect all(0, 0, surface->getWidth(), surface->getHeight());
        surface->clear(colours.background);
        DialogDrawing::drawText(*surface, kCaption.x1, kCaption.y1, FileChooser::titleOf(m_request), colours.text, kCaption);
        // The path is converted because the drawing functions measure and draw Mac Roman text.
        const std::string folder = GP::makeString(m_folder, GP::eStringEncodingMacRoman);
        // The clip ends a margin before the Up button, so a long path is cut there.
        DialogDrawing::drawText(*surface, kMargin, kUpButton.y1 + 4, "Folder: " + folder, colours.text,
                                GP::Rect(0, kUpButton.y1, kUpButton.x1 - kMargin, kUpButton.y2));
        DialogDrawing::drawButton(*surface, kUpButton, "Up", false, false);
        paintList(*surface);
        if (!m_choices.empty()) { // a folder choice has no types to choose between
            DialogDrawing::drawText(*surface, kMargin, kTypeButton.y1 + 3, "Type:", colours.text, all);
            DialogDrawing::drawButton(*surface, kTypeButton, (typeLabel() + "  v").c_str(), false, m_bTypeMenuOpen);
        }
        if (saving()) {
            DialogDrawing::drawText(*surface, kMargin, kNameField.y1 + 3, "Name:", colours.text, all);
            surface->fillArea(kNameField.x1, kNameField.y1, kNameField.getWidth(), kNameField.getHeight(),
                              colours.field);
            DialogDrawing::drawFrame(*surface, kNameField, colours.frame);
            // The bar is the text cursor; it stays at the end because characters are only added or
            // removed there.
            DialogDrawing::drawText(*surface, kNameField.x1 + 4, kNameField.y1 + 3, m_name + "|", colours.text,
                                    kNameField);
        }
        DialogDrawing::drawButton(*surface, kCancelButton, "Cancel", false, false);
        DialogDrawing::drawButton(*surface, kOkButton, okLabel(m_request.action), true, false);
        // Painted last because the menu opens upwards over the list.
        if (m_bTypeMenuOpen)
            paintTypeMenu(*surface);
    }

    void paintTypeMenu(Picture& surface)
    {
        const DialogLook::tColours& colours = DialogDrawing::getColours();
        const GP::Rect menu = typeMenuRect();
        // The menu's ground is filled first to cover the list's rows beneath it.
        surface.fillArea(menu.x1, menu.y1, menu.getWidth(), menu.getHeight(), colours.field);
        DialogDrawing::drawFrame(surface, menu, colours.frame);
        for (int32_t i = 0; i < int32_t(m_choices.size()); ++i) {
            const GP::Rect row = typeMenuRow(i);
            const bool current = i == m_nChoice;
            if (current)
                surface.fillArea(row.x1, row.y1, row.getWidth(), row.getHeight(), colours.selection);
            const int32_t entry = m_choices[size_t(i)];
            DialogDrawing::drawText(surface, row.x1 + 4, row.y1 + 2,
                                    entry < 0 ? FileChooser::kAllFilesLabel : m_request.typeMenu[size_t(entry)],
                                    current ? colours.selectedText : colours.text, row);
        }
    }

    void paintList(Picture& surface)
    {
        surface.fillArea(kList.x1, kList.y1, kList.getWidth(), kList.getHeight(), DialogDrawing::getColours().field);
        DialogDrawing::drawFrame(surface, kList, DialogDrawing::getColours().frame);
        // Limited to the entries left below the top, so a short or empty list reads nothing past
        // its end.
        const int32_t rows = std::min(visibleRows(), int32_t(m_entries.size()) - m_nTop);
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t index = m_nTop + i;
            const FileChooser::tEntry& entry = m_entries[size_t(index)];
            const GP::Rect row(kList.x1 + 1, kList.y1 + 1 + i * rowHeight(), kList.x2 - 1,
                               kList.y1 + 1 + (i + 1) * rowHeight());
            const bool selected = index == m_nSelected;
            if (selected)
                surface.fillArea(row.x1, row.y1, row.getWidth(), row.getHeight(), DialogDrawing::getColours().selection);
            // The slash marks a folder on screen only; the entry's name is unchanged.
            DialogDrawing::drawText(surface, row.x1 + 4, row.y1 + 2, entry.folder ? entry.name + "/" : entry.name,
                                    selected ? DialogDrawing::getColours().selectedText : DialogDrawing::getColours().text, row);
        }
    }

    // A copy, since a chooser without its own run outlives the open call that received the
    // request.
    FileChooser::tRequest m_request;
    FileChooser::tDone m_done;
    std::string m_folder;
    std::string m_name;
    std::vector<FileChooser::tEntry> m_entries;
    std::vector<int32_t> m_choices; // menu entries that can be chosen; -1 the all-files item
    int32_t m_nChoice = 0;
    bool m_bTypeMenuOpen = false;
    // An index into m_entries; -1 when nothing is selected.
    int32_t m_nSelected = -1;
    // The entry shown in the first row.
    int32_t m_nTop = 0;
};

} // namespace

FileChooserWindow& FileChooserWindow::instance()
{
    static FileChooserWindow s_instance;
    return s_instance;
}

FileChooserWindow::FileChooserWindow() = default;
FileChooserWindow::~FileChooserWindow() = default;

bool FileChooserWindow::makeCreateData(const tRequest& request, WindowBase::CreateData& data)
{
    WindowSystem* system = WindowSystem::get();
    // The chooser's constructor calls the request's dialog without a test, so a request without
    // one is stopped here.
    if (!system || !request.dialog)
        return false;
    // Centred over the parent when there is one, else on the screen.
    GP::Rect area = system->getScreenRect();
    if (request.parent != nullptr && !request.parent->isNull()) {
        const GP::Point at = request.parent->getPosition(true);
        const GP::Point size = request.parent->getSize(true);
        area = GP::Rect(at.x, at.y, at.x + size.x, at.y + size.y);
        data.setParent(request.parent);
    }
    data.m_uFlags |= WindowBase::CreateData::eSizeGiven | WindowBase::CreateData::ePositionGiven |
                     WindowBase::CreateData::eClientSize | WindowBase::CreateData::eClientPosition;
    // Centres the 520 x 400 client area: over an 800 x 600 parent at (100, 100) it starts at (240,
    // 200). A smaller parent gives a negative offset, and the chooser sticks out on both sides.
    data.m_rect.setLTWH(area.x1 + (area.getWidth() - kWidth) / 2, area.y1 + (area.getHeight() - kHeight) / 2,
                        kWidth, kHeight);
    data.setTitle(request.title.empty() ? okLabel(request.action) : request.title.c_str());
    data.setStyle(0x10); // a frame with a close box
    return true;
}

bool FileChooserWindow::run(const tRequest& request, tAnswer& answer)
{
    // Reset first, so a chooser closed without an answer reads as cancelled.
    answer = tAnswer();
    WindowBase::CreateData data;
    if (!makeCreateData(request, data))
        return false;
    // Capturing the answer by reference works because doDialog does not return before the modal
    // run is over.
    tChooserDialog dialog(request, [&answer](const tAnswer& given) { answer = given; });
    // True means that the chooser was shown; whether a path was chosen is in the answer.
    return dialog.doDialog(data, Dialog::eModal);
}

// An ended chooser's object is kept, so the pointer alone does not tell whether its window is
// still up.
bool FileChooserWindow::isOpen() const { return m_pOpen != nullptr && !m_pOpen->isNull(); }

bool FileChooserWindow::open(const tRequest& request, tDone done)
{
    WindowBase::CreateData data;
    if (isOpen() || !makeCreateData(request, data))
        return false;
    // The chooser that ended last may still be answering (its answer can
    // open this one): it goes at the next open.
    m_pRetired = std::move(m_pOpen);
    auto dialog = std::make_unique<tChooserDialog>(request, std::move(done));
    // On failure the new dialog is destroyed here, its function is not called and m_pOpen stays
    // empty.
    if (!dialog->doDialog(data, Dialog::eModal | Dialog::eWithoutRun))
        return false;
    m_pOpen = std::move(dialog);
    return true;
}

void FileChooserWindow::close()
{
    // Does not go through finish, so the caller's function gets no answer. The object itself stays
    // until a later open replaces it.
    if (isOpen())
        m_pOpen->destroy();
}

} // namespace QZ::UIA::DETAIL
