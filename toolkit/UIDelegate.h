#pragma once
// Handlers that a page attaches to one control's notifications
// (control->OnNotify += MakeDelegate(this, &Page::OnSomething)): each gets
// the TNotifyUI as its parameter and returns true to let the notification
// go on to the window.
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

namespace DuiLib {

class CDelegateBase {
public:
    virtual ~CDelegateBase() = default;
    virtual bool Invoke(void* param) const = 0;
    virtual std::unique_ptr<CDelegateBase> Copy() const = 0;
    // The same object and the same member function.
    virtual bool Equals(const CDelegateBase& other) const = 0;
};

template <class O, class T>
class CDelegate : public CDelegateBase {
public:
    using Function = bool (T::*)(void*);
    CDelegate(O* object, Function function) : object_(object), function_(function) {}

    bool Invoke(void* param) const override { return (object_->*function_)(param); }
    std::unique_ptr<CDelegateBase> Copy() const override { return std::make_unique<CDelegate>(*this); }
    bool Equals(const CDelegateBase& other) const override
    {
        if (typeid(other) != typeid(*this))
            return false;
        const auto& same = static_cast<const CDelegate&>(other);
        return same.object_ == object_ && std::memcmp(&same.function_, &function_, sizeof function_) == 0;
    }

private:
    O* object_;
    Function function_;
};

template <class O, class T>
CDelegate<O, T> MakeDelegate(O* object, bool (T::*function)(void*))
{
    return CDelegate<O, T>(object, function);
}

class CEventSource {
public:
    CEventSource() = default;
    CEventSource(const CEventSource&) = delete;
    CEventSource& operator=(const CEventSource&) = delete;

    void operator+=(const CDelegateBase& handler) { handlers_.push_back(handler.Copy()); }
    void operator-=(const CDelegateBase& handler)
    {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if ((*it)->Equals(handler)) {
                handlers_.erase(it);
                return;
            }
        }
    }
    bool Empty() const { return handlers_.empty(); }

    // Calls every handler in the order attached; false as soon as one
    // returns false. Handlers may attach or remove others meanwhile.
    bool operator()(void* param) const
    {
        std::vector<std::unique_ptr<CDelegateBase>> copies;
        for (const auto& handler : handlers_)
            copies.push_back(handler->Copy());
        for (const auto& handler : copies) {
            if (!handler->Invoke(param))
                return false;
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<CDelegateBase>> handlers_;
};

} // namespace DuiLib
