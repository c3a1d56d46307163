#pragma once
// An owning list of serialisable objects of one class, stored as a count
// followed by one object record per element.

#include "platform/archive/Archive.h"

#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class CObList : public std::vector<std::unique_ptr<T>> {
public:
    T* AddTail(std::unique_ptr<T> element)
    {
        this->push_back(std::move(element));
        return this->back().get();
    }

    // Takes an element out of the list and hands it back to the caller.
    std::unique_ptr<T> Remove(const T* element)
    {
        auto it = std::find_if(this->begin(), this->end(),
                               [element](const std::unique_ptr<T>& p) { return p.get() == element; });
        if (it == this->end())
            return nullptr;
        std::unique_ptr<T> taken = std::move(*it);
        this->erase(it);
        return taken;
    }

    // Reading appends each element at the tail as it is read: when a record
    // fails, the elements before it stay in the list.
    void Serialize(CArchive& ar)
    {
        if (ar.IsStoring()) {
            ar.WriteCount(this->size());
            for (const auto& element : *this)
                ar.WriteObject(*element);
        } else {
            // Every record takes at least its two-byte tag.
            uint32_t count = ar.ReadCount(2);
            for (uint32_t i = 0; i < count; ++i)
                AddTail(ar.ReadNewObject<T>());
        }
    }
};
