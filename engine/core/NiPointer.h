// Counted reference to an engine object: holds one reference for as long as it points at it.
#pragma once

#include <cstddef>

template <class T> class NiPointer
{
public:
    NiPointer(T* object = nullptr) : m_object(object)
    {
        if (m_object)
        {
            m_object->IncRefCount();
        }
    }
    NiPointer(const NiPointer& other) : NiPointer(other.m_object) {}
    ~NiPointer()
    {
        if (m_object)
        {
            m_object->DecRefCount();
        }
    }

    NiPointer& operator=(T* object)
    {
        if (m_object != object)
        {
            // Take the new reference before dropping the old one, so that releasing an object
            // that owns the new one cannot delete it first.
            if (object)
            {
                object->IncRefCount();
            }
            T* old = m_object;
            m_object = object;
            if (old)
            {
                old->DecRefCount();
            }
        }
        return *this;
    }
    NiPointer& operator=(const NiPointer& other) { return *this = other.m_object; }

    operator T*() const { return m_object; }
    T& operator*() const { return *m_object; }
    T* operator->() const { return m_object; }

    // Comparisons act on the raw pointer.
    friend bool operator==(const NiPointer& a, const NiPointer& b) { return a.m_object == b.m_object; }
    friend bool operator==(const NiPointer& a, const T* b) { return a.m_object == b; }
    friend bool operator==(const NiPointer& a, T* b) { return a.m_object == b; }
    friend bool operator==(const NiPointer& a, std::nullptr_t) { return a.m_object == nullptr; }

private:
    T* m_object;
};

// Declares ClassPtr as the counted reference type of a class.
#define NiSmartPointer(classname)                                                                            \
    class classname;                                                                                         \
    using classname##Ptr = NiPointer<classname>
