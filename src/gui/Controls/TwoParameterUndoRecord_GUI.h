// The undo record of an edit that moves two float parameters together (the
// handles of an equaliser curve). Traversal swaps both values as the
// one-parameter record does, each write inside a grab as there; consecutive
// records of the same pair merge.
#pragma once

#include "src/components/Framework/ParameterBase_COMP.h"
#include "src/components/Framework/UserEdit_COMP.h"
#include "src/pm/Undo/UndoCommand_PM.h"

#include <cstdint>
#include <optional>
#include <string>

namespace QZ::VANE::GUI {

class TwoParameterUndoRecordBase : public QZ::PM::UndoCommand {
public:
    static constexpr int32_t kSequenceID = 17999;

    TwoParameterUndoRecordBase(QZ::VANE::COMP::ParameterBase* first, QZ::VANE::COMP::ParameterBase* second,
                               const std::string& name)
        : m_pFirst(first)
        , m_pSecond(second)
    {
        setName(name.c_str());
    }
    QZ::VANE::COMP::ParameterBase* getFirstParameter() const { return m_pFirst; }
    QZ::VANE::COMP::ParameterBase* getSecondParameter() const { return m_pSecond; }

    bool isPartOfSequence() const override { return true; }
    int32_t getSequenceID() const override { return kSequenceID; }
    bool isPartOfSameSequence(const QZ::PM::UndoCommand* other) const override;

private:
    QZ::VANE::COMP::ParameterBase* m_pFirst;  // not owned
    QZ::VANE::COMP::ParameterBase* m_pSecond; // not owned
};

template <typename T>
class TwoParameterUndoRecord : public TwoParameterUndoRecordBase {
public:
    TwoParameterUndoRecord(QZ::VANE::COMP::ParameterBase* first, T firstValue, QZ::VANE::COMP::ParameterBase* second,
                           T secondValue, const std::string& name)
        : TwoParameterUndoRecordBase(first, second, name)
        , m_first(firstValue)
        , m_second(secondValue)
    {
    }

    bool traverseCommand(bool, eCommand) override
    {
        swapInto(getFirstParameter(), m_first);
        swapInto(getSecondParameter(), m_second);
        return true;
    }

private:
    static void swapInto(QZ::VANE::COMP::ParameterBase* parameter, T& value)
    {
        const T next = value;
        parameter->getValue(value);
        std::optional<QZ::VANE::COMP::UserEdit> edit;
        if (next != value)
            edit.emplace(parameter);
        parameter->setValue(next);
    }

    T m_first;
    T m_second;
};

} // namespace QZ::VANE::GUI
