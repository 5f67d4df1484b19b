// The payload of a bank drag (drag format "PresetManager.Bank"): the bank at
// the bank list's selected place (null for an empty place). It is a member
// of the bank list and owns nothing; a bank list that receives it moves the
// bank to the drop place ("change bank order").
#pragma once

#include "uia/src/Events/DragDropData_UIA.h"

namespace QZ::PM::MGR {
class Bank;
}

namespace QZ::PM::GUI {

class DragDropBank : public QZ::UIA::DragDropData {
public:
    QZ::PM::MGR::Bank* getBank() const { return m_pBank; }
    void setBank(QZ::PM::MGR::Bank* bank) { m_pBank = bank; }

private:
    QZ::PM::MGR::Bank* m_pBank = nullptr;
};

} // namespace QZ::PM::GUI
