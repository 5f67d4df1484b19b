// The descriptor of one component type T: create() allocates a T through the
// aligned allocation of the component family.
#pragma once

#include "src/components/Framework/Aligner_COMP.h"
#include "src/components/Framework/ComponentDescriptor_COMP.h"

#include <new>

namespace QZ::VANE::COMP {

template <class T>
class ComponentDescriptorBase : public ComponentDescriptor {
public:
    using ComponentDescriptor::ComponentDescriptor;

    Component* create() override
    {
        void* memory = Aligner::operator new(sizeof(T));
        try {
            return ::new (memory) T();
        } catch (...) {
            Aligner::cleanUp(memory);
            throw;
        }
    }
};

} // namespace QZ::VANE::COMP
