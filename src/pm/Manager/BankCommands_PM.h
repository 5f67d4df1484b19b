// The undo commands that change the bank list and the selected bank. Like
// the preset commands, a command that takes a list element out of the list
// owns it (when told so) while the change can be undone or redone, and frees
// it with its bank when the history drops the command in that state.
#pragma once

#include "src/pm/Undo/UndoCommand_PM.h"

namespace QZ::PM::MGR {

class Bank;
class BankListElement;
class BankManager;

// Exchanges its place with the selected place when the place is below the
// number of places (a negative place clears the selection), then refreshes.
class SelectBankCommand : public QZ::PM::UndoCommand {
public:
    SelectBankCommand(BankManager* manager, int place) : m_iPlace(place), m_pManager(manager) {}
    bool traverseCommand(bool forward, eCommand what) override;

private:
    int m_iPlace;
    BankManager* m_pManager;
};

// Links an element into the list: before an element, else at the end or
// the front.
class InsertBank : public QZ::PM::UndoCommand {
public:
    InsertBank(BankManager* manager, BankListElement* element, BankListElement* before, bool owns)
        : m_pElement(element), m_pBefore(before), m_pManager(manager), m_bOwns(owns)
    {
    }
    InsertBank(BankManager* manager, BankListElement* element, bool atEnd, bool owns)
        : m_pElement(element), m_bAtEnd(atEnd), m_pManager(manager), m_bOwns(owns)
    {
    }
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

private:
    BankListElement* m_pElement;
    BankListElement* m_pBefore = nullptr;
    bool m_bAtEnd = false;
    BankManager* m_pManager;
    bool m_bOwns;
};

// Unlinks an element, remembering its successor for the undo.
class RemoveBank : public QZ::PM::UndoCommand {
public:
    RemoveBank(BankManager* manager, BankListElement* element, bool owns)
        : m_pElement(element), m_pManager(manager), m_bOwns(owns)
    {
    }
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;

private:
    BankListElement* m_pElement;
    BankListElement* m_pSuccessor = nullptr;
    BankManager* m_pManager;
    bool m_bOwns;
};

// Keeps a bank's whole state (the presets shared, not copied) and puts it
// back on undo. No operation of the preset manager makes one; products may.
class BankSnapshot : public QZ::PM::UndoCommand {
public:
    BankSnapshot(BankManager* manager, Bank* target);
    bool traverseCommand(bool forward, eCommand what) override;
    bool implDeInit() override;
    // Copies bank's state into the private bank.
    void makeSnapshot(Bank* bank);

private:
    BankManager* m_pManager;
    Bank* m_pPrivate;
    Bank* m_pTarget;
};

} // namespace QZ::PM::MGR
