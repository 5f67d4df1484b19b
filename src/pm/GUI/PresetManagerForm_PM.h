// The form of the preset browser: it holds the bank view (the bank editor),
// the bank list, the search result view, the property and search pages,
// the menu, the bank tab and the resize bar, switches between five view
// modes (1 one bank, 2 with the properties, 3 with the search page, 4 with
// the search result, 5 with the bank list), stacks the shown controls one
// below the other, carries the drag formats of presets and banks, takes
// bank files dropped from the desktop and keeps its small state chunk. It
// is the bank manager's view: questions, choosers and refreshes after
// model changes come here.
//
// Every control is found by an id from a virtual getter; -1 means the form
// has no such control and every operation skips it.
#pragma once

#include "src/pm/GUI/InfoDialog_PM.h"
#include "src/pm/GUI/PresetManagerFormState_PM.h"
#include "src/pm/Manager/PresetManagerView_PM.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/FileDialog_UIA.h"
#include "xgl/src/Forms/Form_XGL.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace QZ::UIA {
class WindowBase;
}
namespace QZ::XGL {
class Font;
}
namespace QZ::PM::MGR {
class BankManager;
class SearchQuery;
} // namespace QZ::PM::MGR

namespace QZ::PM::GUI {

class BankControl;
class BankListControl;
class ExplorerControl;
class MenuControl;
class PresetPropertyPage;
class PresetSearchPage;
class ReiterControl;
class SearchResultView;

class PresetManagerForm : public QZ::XGL::Form, public PresetManagerFormState, public MGR::PresetManagerView {
public:
    static constexpr uint32_t kNoControl = 0xFFFFFFFF;
    static constexpr const char* kFormClass = "PresetManagerForm";

    PresetManagerForm();
    ~PresetManagerForm() override;

    static QZ::XGL::Form* create() { return new PresetManagerForm(); }
    // The form class and the base classes of the browser's controls.
    static void doRegister();

    bool init() override;
    void deInit() override;
    bool read(QZ::GP::Stream& stream) override;
    void resize(const QZ::GP::Point& size) override;
    void invalidate(uint32_t aspects) override;
    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    // A key the editor's form manager offers the shown browser because no
    // control of the editor took it (in a plug-in the form leaves the keys
    // it is sent to the host): a key down goes to the bank editor, whose
    // Return loads the selected preset. True when it was taken.
    bool takeShortCut(uint32_t event, QZ::UIA::EventData* data);

    // ---- the bank manager
    virtual void setBankManager(MGR::BankManager* manager);
    MGR::BankManager* getBankManager() const { return m_pBankManager; }
    bool hasBankManager() const { return m_pBankManager != nullptr; }
    // Lets go of the bank manager (told to disconnect from the interface
    // when it still lives).
    void detachBankManager(bool managerLives);
    void finishInit();
    bool isFinished() const { return m_bFinished; }

    // ---- view modes and layout
    void setViewMode(uint32_t mode, bool rearrange) override;
    virtual void setViewModeOneBank();
    virtual void setViewModeBankAndProperties();
    virtual void setViewModeBankAndSearchFrom();
    virtual void setViewModeBankAndSearchResult();
    virtual void setViewModeBankAndBankList();
    virtual void reArrange(int position);
    void positionControl(uint32_t id, int& y);
    void setControlBottomRight(uint32_t id, int bottom, int right);
    // Stacks the shown lists, pages, resize bar, tab and bank view from y
    // down; the bank view then reaches to the bottom border.
    void stackControls(int y, int right);
    // Whether the bank list or the search result view is shown.
    bool areListsShown() const;

    // ---- what the model calls
    void doPresetSelectionUpdate() override;
    void updatePropertyPage();
    void updateBankViews();
    void onBankChange() override;
    void updateGUI() override;
    void scrollToSelectedBank();
    void scrollToSelectedPreset();
    void performSearch(MGR::SearchQuery& query);
    void saveValuesToPreset(MGR::Preset* preset) override;
    void onBankManagerGone() override;
    // The question over the form's window (form 416), without a loop of its
    // own; answered at once without a shown window (64: not shown).
    void askQuestion(const std::string& key, int flags, const std::string& text, const std::string& caption,
                     tAnswer answered) override;
    // The save chooser of a bank file ("save bank...", the bank's export).
    void chooseBankFile(const std::string& caption, const QZ::GP::FileName& initial, tChosenFile chosen) override;
    // The chooser of the bank folder.
    bool chooseFolder(const std::string& caption, const std::string& folder, tChosenFolder chosen) override;
    bool hasForm() const override { return true; }
    void getFormChunk(QZ::GP::Stream& stream) override { getChunk(stream); }
    void setFormChunk(QZ::GP::Stream& stream) override { setChunk(stream); }

    // ---- controls
    virtual uint32_t getBankEditControlID() const { return kNoControl; }
    virtual uint32_t getBankListViewID() const { return kNoControl; }
    virtual uint32_t getSearchResultViewID() const { return kNoControl; }
    virtual uint32_t getPresetPropertyPageID() const { return kNoControl; }
    virtual uint32_t getPresetSearchPageID() const { return kNoControl; }
    virtual uint32_t getMenuControlID() const { return kNoControl; }
    virtual uint32_t getReiterControlID() const { return kNoControl; }
    virtual uint32_t getResizeBarID() const { return kNoControl; }
    virtual uint32_t getFontID() const { return kNoControl; }
    virtual bool isPlugIn() const { return false; }
    virtual const char* getPresetDragDropFormatName() const { return "PresetManager.Preset"; }
    virtual const char* getBankDragDropFormatName() const { return "PresetManager.Bank"; }
    virtual int getBottomBorder() const { return 0; }

    BankControl* getBankEditor() const;
    BankListControl* getBankListView() const;
    SearchResultView* getSearchResultView() const;
    PresetPropertyPage* getPresetPropertyPage() const;
    PresetSearchPage* getPresetSearchPage() const;
    MenuControl* getMenuControl() const;
    ReiterControl* getReiterControl() const;
    QZ::XGL::Control* getControlByID(uint32_t id) const;

    QZ::XGL::Font* getDefaultFont() const { return m_pFont; }
    const uint32_t& getPresetDragDropHandle() const { return m_hPresetFormat; }
    const uint32_t& getBankDragDropHandle() const { return m_hBankFormat; }
    QZ::XGL::Control* getSelectedControl() const { return m_pSelectedControl; }
    void setSelectedControl(QZ::XGL::Control* control) { m_pSelectedControl = control; }
    QZ::UIA::WindowBase* getWindowBase() const;
    // Whether the form stands in a shown window, where questions can be asked
    // and file dialogs run.
    virtual bool hasShownWindow() const;

    // ---- importing bank files (the menu's load button, the bank list's
    // "load a bank", files dropped from the desktop)
    enum eBankImport { eBankLoaded, eBankListed, eBankUnreadable };
    // The open chooser of bank files ("load bank..."), without a loop of its
    // own: chosen hears the file once the user picked one. False when
    // nothing was shown (no shown window).
    bool chooseBankFileToLoad(std::function<void(const QZ::GP::FileName&)> chosen);
    // A new bank from the file, appended to the bank list. A file that a
    // listed bank already has is skipped; a file that does not read as a
    // bank is reported to the user and changes nothing.
    eBankImport importBankFile(const QZ::GP::FileName& file);
    // The open chooser, then the import of the file the user chooses; true
    // when a bank came in before the call returned (a chooser that answers
    // at once).
    bool importChosenBankFile();
    // Tells the user of a failure (a message box).
    void reportError(const std::string& text) override;

    // The questions' window (form 416 over the form's window).
    virtual InfoDialog::Presenter* getInfoDialogPresenter();

    // The chunk: the base state, then (product forms) the split ratio.
    virtual void getChunk(QZ::GP::Stream& stream) const { PresetManagerFormState::getChunk(stream); }
    virtual void setChunk(QZ::GP::Stream& stream) { PresetManagerFormState::setChunk(stream); }

protected:
    void onStateRead() override;
    // Shows a file dialog without a loop of its own over the form's window
    // (FileDialog::open); done hears the chosen name at its end (empty:
    // cancelled). False when nothing was shown.
    virtual bool openFileDialog(const std::shared_ptr<QZ::UIA::FileDialog>& dialog,
                                QZ::UIA::FileDialog::eFileAction action,
                                std::function<void(const QZ::GP::FileName&)> done);
    void showControl(uint32_t id, bool shown);
    // A file of the bank file type (by its type, or its extension).
    bool isBankFile(const QZ::GP::FileName& file) const;
    // Bank files of a drop; false when none is of the bank file type.
    bool dragHasBankFile(QZ::UIA::DragDropEventData* data) const;
    void loadDroppedBankFiles(QZ::UIA::DragDropEventData* data);

private:
    MGR::BankManager* m_pBankManager = nullptr;
    bool m_bFinished = false;
    QZ::XGL::Font* m_pFont = nullptr;
    uint32_t m_uFontID = kNoControl;
    uint32_t m_hPresetFormat = 0;
    uint32_t m_hBankFormat = 0;
    QZ::XGL::Control* m_pSelectedControl = nullptr;
    std::unique_ptr<InfoDialog::Presenter> m_pPresenter;

    // The dialog of bank files for the action, starting at initial.
    std::shared_ptr<QZ::UIA::FileDialog> makeFileDialog(QZ::UIA::FileDialog::eFileAction action,
                                                        const std::string& caption,
                                                        const QZ::GP::FileName& initial) const;
    // Shows the window layer's file dialog over the form's window without a
    // loop of its own, offering the bank file type (opening and saving);
    // chosen hears the name the user chose (empty: cancelled). False when
    // nothing was shown (no shown window).
    bool runFileDialog(QZ::UIA::FileDialog::eFileAction action, const std::string& caption, const QZ::GP::FileName& initial,
                       std::function<void(const QZ::GP::FileName&)> chosen);
};

} // namespace QZ::PM::GUI
