// Commands and observers for the undo tests: a tiny model of named integer
// values, edited by commands that record what happens to them.
#pragma once

#include "src/pm/Undo/UndoBuffer_PM.h"
#include "src/pm/Undo/UndoCommand_PM.h"
#include "src/pm/Undo/UndoSubscriber_PM.h"
#include "src/pm/Undo/UndoUpdateTarget_PM.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace undo_test {

struct Model {
    std::map<std::string, int> values;
    std::vector<std::string> journal; // "do x", "undo x", "redo x", "deinit x", "delete x"
    int live = 0;                     // commands constructed and not yet deleted
    int deInits = 0;
};

// Sets one value; its undo restores the value it found on the first run.
class SetCommand : public QZ::PM::UndoCommand {
public:
    SetCommand(Model& model, std::string key, int value, const char* name = nullptr)
        : m_model(model), m_key(std::move(key)), m_value(value)
    {
        setName(name ? name : ("set " + m_key).c_str());
        ++m_model.live;
    }
    ~SetCommand() override
    {
        m_model.journal.push_back("delete " + getName());
        --m_model.live;
    }

    bool traverseCommand(bool forward, eCommand what) override
    {
        const char* word = what == eDo ? "do " : what == eUndo ? "undo " : "redo ";
        m_model.journal.push_back(word + getName());
        if (what == eDo && throwOnDo)
            throw std::runtime_error("do failed");
        if ((what == eDo && failDo) || (what == eUndo && failUndo) || (what == eRedo && failRedo))
            return false;
        if (what == eDo)
            m_old = m_model.values[m_key];
        m_model.values[m_key] = forward ? m_value : m_old;
        return true;
    }
    bool implInit() override { return !failInit; }
    bool implDeInit() override
    {
        m_model.journal.push_back("deinit " + getName());
        ++m_model.deInits;
        return true;
    }
    int64_t getUsedMemory() const override { return memory; }

    bool failInit = false, failDo = false, failUndo = false, failRedo = false, throwOnDo = false;
    int64_t memory = 28;

protected:
    Model& m_model;
    std::string m_key;
    int m_value;
    int m_old = 0;
};

// A parameter step: runs of steps of one parameter fold into one entry.
class ParamCommand : public SetCommand {
public:
    static constexpr int32_t kSequenceID = 7;
    using SetCommand::SetCommand;
    bool isPartOfSequence() const override { return true; }
    int32_t getSequenceID() const override { return kSequenceID; }
    bool isPartOfSameSequence(const QZ::PM::UndoCommand* other) const override
    {
        auto* p = dynamic_cast<const ParamCommand*>(other);
        return p && p->getSequenceID() == kSequenceID && p->getName() == getName() && p->m_key == m_key;
    }
};

// Records the update events it receives.
class EventLog : public QZ::PM::UndoUpdateTarget {
public:
    bool sendEvent(uint32_t id) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(id);
        return true;
    }
    std::vector<uint32_t> take()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto out = std::move(m_events);
        m_events.clear();
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<uint32_t> m_events;
};

class Subscriber : public QZ::PM::UndoSubscriber {
public:
    explicit Subscriber(QZ::PM::UndoBuffer& buffer) : m_buffer(buffer) {}
    QZ::PM::UndoBuffer* getUndoBuffer() override { return &m_buffer; }

private:
    QZ::PM::UndoBuffer& m_buffer;
};

// Holds the buffer's lock for a scope, as the tool bar and the subscribers do.
struct Locked {
    explicit Locked(QZ::PM::UndoBuffer& b) : buffer(b) { buffer.lockCriticalSection(); }
    ~Locked() { buffer.unlockCriticalSection(); }
    QZ::PM::UndoBuffer& buffer;
};

} // namespace undo_test
