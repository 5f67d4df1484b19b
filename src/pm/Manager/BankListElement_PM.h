// One place of the bank list: a bank, or an empty place (null). It belongs
// to the list, or, while out of it, to the undo command that took it out.
#pragma once

namespace QZ::PM::MGR {

class Bank;

class BankListElement {
public:
    explicit BankListElement(Bank* bank = nullptr) : m_pBank(bank) {}

    BankListElement* m_pPrevious = nullptr;
    BankListElement* m_pNext = nullptr;
    Bank* m_pBank;
};

} // namespace QZ::PM::MGR
