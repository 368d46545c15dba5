#pragma once
// rt::Event<Args...>: the one multicast event of the runtime and the game (service events,
// widget events, the game's own notifications).
//
// Handlers run in the order they were added. A handler added while the event is being raised
// first runs on the next raise; one removed meanwhile (by itself or another) does not run again.
// Raising the event from inside a handler is allowed. A handler that throws is logged
// ("Exception in an event handler: ...") and ends only that handler's call; the caller learns
// how many failed from Invoke's result.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/kernel/Guarded.h"

namespace rt {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // A copy takes the handlers, not a raise in progress.
    Event(const Event& o) : entries_(o.LiveEntries()), lastId_(o.lastId_) {}
    Event& operator=(const Event& o) {
        if (this != &o) {
            entries_ = o.LiveEntries();
            lastId_ = o.lastId_;
        }
        return *this;
    }

    // The subscription id (positive) for Remove; an empty handler is refused (0).
    int Add(Handler handler) {
        if (!handler) return 0;
        const int id = ++lastId_;
        entries_.push_back({id, std::make_shared<const Handler>(std::move(handler))});
        return id;
    }
    // False when the id is not (or no longer) subscribed.
    bool Remove(int id) {
        for (auto& e : entries_)
            if (e.id == id && e.fn) {
                e.fn = nullptr;
                Compact();
                return true;
            }
        return false;
    }
    bool Contains(int id) const {
        for (const auto& e : entries_)
            if (e.id == id && e.fn) return true;
        return false;
    }
    size_t size() const {
        size_t n = 0;
        for (const auto& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }
    bool empty() const { return size() == 0; }
    void Clear() {
        for (auto& e : entries_) e.fn = nullptr;
        Compact();
    }

    // Returns the number of handlers that threw.
    template <class... A>
    int Invoke(A&&... args) const {
        ++depth_;
        int failed = 0;
        // By index and up to today's end: a handler may add (growing the vector) or remove.
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i) {
            std::shared_ptr<const Handler> fn = entries_[i].fn;  // kept alive while it runs
            if (!fn) continue;
            if (!GuardedCall("an event handler", [&] { (*fn)(args...); })) ++failed;
        }
        --depth_;
        Compact();
        return failed;
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<const Handler> fn;  // none once removed
    };
    // Removed entries leave the vector only when no raise walks it.
    void Compact() const {
        if (depth_ != 0) return;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.fn; }),
                       entries_.end());
    }
    std::vector<Entry> LiveEntries() const {
        std::vector<Entry> out;
        for (const auto& e : entries_)
            if (e.fn) out.push_back(e);
        return out;
    }
    mutable std::vector<Entry> entries_;
    mutable int depth_ = 0;
    int lastId_ = 0;
};

}  // namespace rt
