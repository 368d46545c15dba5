#pragma once
// Lists of bubble views as the rules keep them (queues, counted bubbles, drop lists): views are
// compared by ownership, which takes no lock per comparison, unlike reading the handle.
#include <algorithm>

#include "puzzle/BubbleHandler.h"

namespace ViewList {

using View = rt::Ref<BubbleHandler>;

inline bool Same(const View& a, const View& b) {
    return !a.weak().owner_before(b.weak()) && !b.weak().owner_before(a.weak());
}

template <class It>
bool Holds(It first, It last, const View& v) {
    for (; first != last; ++first)
        if (Same(*first, v)) return true;
    return false;
}

inline bool Holds(const std::vector<View>& list, const View& v) { return Holds(list.begin(), list.end(), v); }

inline void Erase(std::vector<View>& list, const View& v) {
    list.erase(std::remove_if(list.begin(), list.end(), [&v](const View& e) { return Same(e, v); }), list.end());
}

}  // namespace ViewList
