#pragma once
// A list with a maximum length that drops its oldest entry when an addition overflows it.
// The scene history keeps its last ten scene names in one.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <stdexcept>

template <class T>
class CircularQuene {
public:
    explicit CircularQuene(int32_t maxCount) : maxCount_(maxCount) {}

    // The bound applies on the next Add only; changing it removes nothing at once.
    int32_t MaxCount() const { return maxCount_; }
    void SetMaxCount(int32_t maxCount) { maxCount_ = maxCount; }

    // Appends at the end; when the count now exceeds the bound, removes the single oldest entry.
    void Add(T item) {
        items_.push_back(std::move(item));
        if (static_cast<int64_t>(items_.size()) > maxCount_) items_.pop_front();
    }

    // Removes and returns the newest entry. An empty list is refused with std::out_of_range and
    // left unchanged.
    T Pop() {
        if (items_.empty()) throw std::out_of_range("CircularQuene.Pop: the list is empty");
        T last = std::move(items_.back());
        items_.pop_back();
        return last;
    }

    // The ordinary list operations; positions count from the oldest entry. Out-of-range
    // positions throw std::out_of_range.
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    bool empty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    T& operator[](int32_t index) { return items_.at(CheckedIndex(index)); }
    const T& operator[](int32_t index) const { return items_.at(CheckedIndex(index)); }
    bool Contains(const T& item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
    int32_t IndexOf(const T& item) const {
        auto it = std::find(items_.begin(), items_.end(), item);
        return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
    }
    void Insert(int32_t index, T item) {
        if (index < 0 || index > Count()) throw std::out_of_range("CircularQuene.Insert: index out of range");
        items_.insert(items_.begin() + index, std::move(item));
    }
    void RemoveAt(int32_t index) { items_.erase(items_.begin() + CheckedIndex(index)); }
    bool Remove(const T& item) {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    size_t CheckedIndex(int32_t index) const {
        if (index < 0 || index >= Count()) throw std::out_of_range("CircularQuene: index out of range");
        return static_cast<size_t>(index);
    }

    int32_t maxCount_;
    std::deque<T> items_;
};
