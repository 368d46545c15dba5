#pragma once
// A small multicast event: screens add a handler when they open and remove the same handler
// (by the id Add gave them) when they close.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Vornhale {

template <class... Args>
class WalletEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the id to pass to Remove; 0 for an empty handler (nothing added).
    int Add(Handler h) {
        if (!h) return 0;
        auto e = std::make_shared<Entry>(Entry{++lastId_, std::move(h), true});
        entries_.push_back(e);
        return e->id;
    }
    // Removing during an invocation is allowed: a removed handler that has not run yet is skipped.
    bool Remove(int id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Runs the handlers that were present when the call began, in the order they were added.
    void Invoke(Args... args) const {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->live) e->fn(args...);
    }

private:
    struct Entry {
        int id;
        Handler fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    int lastId_ = 0;
};

}  // namespace Vornhale
