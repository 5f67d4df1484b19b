// One place of the bank list: a bank, or an empty place (null). It belongs
// to the list, or, while out of it, to the undo command that took it out.
// An empty place may remember the file of a bank that is listed but could
// not be read (a damaged file, a drive not mounted, no permission): the
// order file keeps that name, so the bank gets its place, and its MIDI bank
// number, back once it reads again.
#pragma once

#include <string>

namespace QZ::PM::MGR {

class Bank;

class BankListElement {
public:
    explicit BankListElement(Bank* bank = nullptr) : m_pBank(bank) {}

    BankListElement* m_pPrevious = nullptr;
    BankListElement* m_pNext = nullptr;
    Bank* m_pBank;
    std::string m_aUnreadableFile; // full name; empty for a plain empty place
};

} // namespace QZ::PM::MGR
