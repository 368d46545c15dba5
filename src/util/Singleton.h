#pragma once
// The lazily created single instance of a plain class (T needs a constructor without arguments;
// a protected one works when T befriends Singleton<T>).
#include <memory>

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance_) instance_.reset(new T());
        return *instance_;
    }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> instance_;
};
