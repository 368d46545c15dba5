#pragma once
// Events of the outside services and of the game's own service objects: handlers run in the
// order they were added. A handler added while the event is being raised waits for the next
// raise; one removed meanwhile is skipped. An exception thrown by a handler is logged and ends
// only that handler.
//
// ServiceAnswers::Later hands a service's answer to the main thread a number of frames from now,
// the way a real service answers from its own thread on a later frame.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/kernel/Log.h"

namespace rt {

template <class... Args>
class ServiceEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the subscription id (positive) for Remove; an empty handler is refused (0).
    int Add(Handler handler) {
        if (!handler) return 0;
        const int id = ++lastId_;
        entries_.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    bool Remove(int id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->id == id) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    bool Contains(int id) const {
        for (const auto& e : entries_)
            if (e.id == id) return true;
        return false;
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

    template <class... A>
    void Invoke(A&&... args) const {
        const std::vector<Entry> snapshot = entries_;
        for (const auto& e : snapshot) {
            if (!Contains(e.id)) continue;
            try {
                (*e.fn)(args...);
            } catch (const std::exception& ex) {
                Log::Error(std::string("Event handler failed: ") + ex.what());
            } catch (...) {
                Log::Error("Event handler failed");
            }
        }
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> fn;
    };
    std::vector<Entry> entries_;
    int lastId_ = 0;
};

class ServiceAnswers {
public:
    // Runs `action` through the main-thread queue `frames` frames from now (0 or less: the
    // queue of the current frame, never inside this call). Pending answers are dropped by an
    // engine reset.
    static void Later(int frames, std::function<void()> action);
};

}  // namespace rt
