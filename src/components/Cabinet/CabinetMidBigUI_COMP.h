// The panel of one cabinet of a head, in the mid and the big view (form 9
// while another cabinet follows, form 60 for the last of the run). The user
// picks cabinet model, microphone and microphone position with pictures,
// with step buttons that wrap and record one undo step each, and with button
// menus that list only the names valid for the current cabinet; adds a copy
// of the cabinet; and turns the cabinet's knobs. What makes no sense for a
// lone cabinet (delete, on/off, distance), a full head (add) or the D.I. box
// (microphone and position choices) is hidden or disabled.
//
// Main thread only. A parameter change reported on another thread (the
// instance's service thread delivers notifications while the editor is
// open) is only noted; the next timer tick applies it here.
#pragma once

#include "src/components/Panels/TablePanelUI_COMP.h"

#include <atomic>
#include <initializer_list>
#include <thread>

namespace QZ::VANE::COMP {

class Cabinet;
class CabinetHead;

class CabinetMidBigUI : public TablePanelUI {
public:
    // Forms 9 and 60 bind the same controls: delete switch 9, on/off 15;
    // knobs "Mic Pos" 96, "Mic" 95, "Cabinet" 97, "Pan" 18, "Air" 20,
    // "Distance" 22, "Bass" 23, "Treble" 25, "Size" 4, "Volume" 14 and
    // switch "Phase" 27, bound in that order.
    static const tPanelTable c_aTable;
    // Control IDs; where forms 9 and 60 differ, the "Last" name is form 60's.
    enum eControl : unsigned {
        eSizeKnob = 4,
        eCabinetPicture = 7,
        ePositionPicture = 8,
        eDeleteSwitch = 9,
        eAddCabinet = 10,
        eMicPicture = 12,
        eVolumeKnob = 14,
        eOnOffSwitch = 15,
        ePanKnob = 18,
        eAirKnob = 20,
        eDistanceKnob = 22,
        eBassKnob = 23,
        eTrebleKnob = 25,
        ePhaseSwitch = 27,
        eMicNames = 51,
        eNextCabinet = 56,
        ePrevCabinet = 57,
        ePrevPosition = 58,
        eNextPosition = 59,
        eNextMic = 60,
        eDistanceCompanion = 65,
        eDeleteCompanion = 70,
        ePrevMic = 71,
        eDeleteCompanionLast = 71,
        eAddCompanion = 72,
        eOnOffCompanion = 73,
        ePositionNamesLast = 74,
        eOnOffCompanion2 = 75,
        eDistanceCompanion2 = 84,
        ePrevMicLast = 89,
        eMicKnob = 95,
        ePositionKnob = 96,
        eCabinetKnob = 97,
        eCabinetNames = 98,
        eCabinetNumbersLast = 98,
        eDeleteCompanion2 = 99,
        eCabinetNamesLast = 99,
        eMicNumbers = 100,
        ePositionNumbers = 101,
        ePositionNames = 102,
        eCabinetNumbers = 103,
    };
    // The context menu's "add another cabinet" entry.
    static constexpr int kAddCabinetCommand = 12;
    // Values of "Cabinet", "Mic" and "Mic Pos".
    static constexpr int kNumCabinets = 26;
    static constexpr int kNumMics = 5;
    static constexpr int kNumPositions = 5;

    CabinetMidBigUI() : TablePanelUI(c_aTable) {}
    ~CabinetMidBigUI() override = default;

    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    bool init() override;
    void onParameterChanged(ParameterBase* parameter) override;
    // Drags the whole group: the head, grabbed at this cabinet.
    void startDragNDrop() override;
    bool fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point) override;
    bool onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu) override;
    // Rebuilds the menus and pictures when a choice changed; applies a
    // change reported on another thread.
    bool onTimer(unsigned int timerID) override;

    // Whether the panel shows the last cabinet of the run (form 60's IDs).
    void setIsLast(bool isLast) { m_bIsLast = isLast; }
    bool isLast() const { return m_bIsLast; }
    bool areMenusDirty() const { return m_bMenusDirty.load(std::memory_order_relaxed); }
    // The head's slots in use; 0 without a head.
    int getNumPluggedInSubCabs() const;
    // Scales the cabinet picture with "Size".
    void setCabSize();
    // Shows the frames of the cabinet, position and microphone pictures.
    void setupSelectorPictures();
    // Steps the parameter by increment with wrap-around over count values,
    // as one undo step named "<component> <parameter>".
    void selectIDValue(const char* name, int increment, int count);
    void selectCabinetInc(int increment) { selectIDValue("Cabinet", increment, kNumCabinets); }
    void selectMicInc(int increment) { selectIDValue("Mic", increment, kNumMics); }
    // Over five positions where the cabinet has a rear or horn position,
    // else over four.
    void selectMicPosInc(int increment);
    // Fills the names menu with the parameter's distinct texts and the
    // numbers menu with "k/n", and shows the current value in both.
    void fillButtonMenu(unsigned namesMenu, unsigned numbersMenu, const char* name, int count);

    // The frames the pictures show for cabinet, microphone and position.
    static int positionFrame(int cabinet, int position);
    static int microphoneFrame(int cabinet, int mic, int position);
    // The cabinet picture's scale at a normalised "Size": 0.49 .. 1.0.
    static float cabinetScale(float normedSize);

private:
    Cabinet* getCabinet() const;
    CabinetHead* getHead() const;
    ParameterBase* findParameter(const char* name) const;
    // The parameter's value; fallback when it is missing.
    int intValue(const char* name, int fallback) const;
    bool isSingle() const;
    // Shows, hides, enables and disables what depends on the choices.
    void updateControlStates();
    void chooseFromMenu(unsigned controlID, const char* name);
    void hideWith(unsigned id, std::initializer_list<unsigned> companions);
    bool onUIThread() const { return std::this_thread::get_id() == m_aUIThread; }

    bool m_bIsLast = true;
    std::atomic<bool> m_bMenusDirty{true};
    // A change reported on another thread waits for the next tick.
    std::atomic<bool> m_bChangePending{false};
    // The thread that made the panel: the user interface's.
    const std::thread::id m_aUIThread = std::this_thread::get_id();
};

} // namespace QZ::VANE::COMP
