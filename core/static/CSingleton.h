// The process-wide instance of a class: one pointer per type, set while the instance lives.
#pragma once

template <class T> class CSingleton
{
public:
    static T* GetInstance() { return s_instance; }

protected:
    static void SetInstance(T* instance) { s_instance = instance; }

private:
    static inline T* s_instance = nullptr;
};
