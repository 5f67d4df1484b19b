// The undo records of parameter edits made through panel controls. A
// record's value is always the value that its next traversal writes into
// the parameter: at creation the value the user chose, after each traversal
// the value the parameter had before. So one swap serves do, undo and redo.
// Records of one parameter with the same name that follow each other merge
// into one undo step (the undo buffer keeps the first and the latest). Each
// traversal is the user's edit: the host hears it inside a grab, the one of
// the gesture the user holds or one of its own.
#pragma once

#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Framework/UserEdit_COMP.h"
#include "src/pm/Undo/UndoCommand_PM.h"

#include <cstdint>
#include <optional>
#include <string>

namespace QZ::VANE::GUI {

class ParameterUndoRecordBase : public QZ::PM::UndoCommand {
public:
    static constexpr int32_t kSequenceID = 17268;

    ParameterUndoRecordBase(QZ::VANE::COMP::ParameterBase* parameter, const std::string& name)
        : m_pParameter(parameter)
    {
        setName(name.c_str());
    }
    QZ::VANE::COMP::ParameterBase* getParameter() const { return m_pParameter; }

    bool isPartOfSequence() const override { return true; }
    int32_t getSequenceID() const override { return kSequenceID; }
    bool isPartOfSameSequence(const QZ::PM::UndoCommand* other) const override;

private:
    QZ::VANE::COMP::ParameterBase* m_pParameter; // not owned
};

// T is float (real units), bool or int.
template <typename T>
class ParameterUndoRecord : public ParameterUndoRecordBase {
public:
    ParameterUndoRecord(QZ::VANE::COMP::ParameterBase* parameter, T value, const std::string& name)
        : ParameterUndoRecordBase(parameter, name)
        , m_value(value)
    {
    }
    T getRecordValue() const { return m_value; }

    bool traverseCommand(bool, eCommand) override
    {
        const T next = m_value;
        getParameter()->getValue(m_value);
        // A write that changes nothing is no gesture for the host.
        std::optional<QZ::VANE::COMP::UserEdit> edit;
        if (next != m_value)
            edit.emplace(getParameter());
        getParameter()->setValue(next);
        return true;
    }

private:
    T m_value;
};

} // namespace QZ::VANE::GUI
