#pragma once
// A small multicast event of the world-space interface: subscribers are kept in the order they
// were added and removed by the id Add returned. Raising calls the subscribers present when it
// starts, so a subscriber may add or remove others (or itself) safely.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class GlimUIEvent {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        if (!handler) return 0;
        const int id = ++lastId_;
        handlers_.push_back({id, std::move(handler)});
        return id;
    }
    // Removing an id that is not subscribed does nothing.
    void Remove(int id) {
        if (id == 0) return;
        handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const Entry& e) { return e.id == id; }),
                        handlers_.end());
    }
    bool Contains(int id) const {
        return std::any_of(handlers_.begin(), handlers_.end(), [id](const Entry& e) { return e.id == id; });
    }
    bool empty() const { return handlers_.empty(); }
    size_t size() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

    void Raise(Args... args) const {
        if (handlers_.empty()) return;
        if (handlers_.size() == 1) {  // the common case: no copy of the list
            Handler h = handlers_.front().handler;
            h(args...);
            return;
        }
        const std::vector<Entry> now = handlers_;
        for (const Entry& e : now) e.handler(args...);
    }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    int lastId_ = 0;
};
