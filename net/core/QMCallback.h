// Message handlers bound per id: a handler object and one of its member functions.
#pragma once

#include <memory>

template <typename Arg> class IQMCallback
{
public:
    virtual void Invoke(Arg argument) = 0;

protected:
    // Callbacks are owned through shared pointers made from the concrete type.
    ~IQMCallback() = default;
};

template <typename Arg, typename Handler> class QMClassCallback final : public IQMCallback<Arg>
{
public:
    using Method = void (Handler::*)(Arg);

    QMClassCallback(Handler* handler, Method method) : m_handler(handler), m_method(method) {}

    void Invoke(Arg argument) override { (m_handler->*m_method)(argument); }

private:
    Handler* m_handler; // not owned
    Method m_method;
};

template <typename Arg, typename Handler>
std::shared_ptr<IQMCallback<Arg>> MakeClassCallback(Handler* handler, void (Handler::*method)(Arg))
{
    return std::make_shared<QMClassCallback<Arg, Handler>>(handler, method);
}
