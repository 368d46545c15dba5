#include "ui/TextMeshEx.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/time/Time.h"

void TextMeshEx::Awake() { instance = rt::RefOf(this); }

int TextMeshEx::TrimToNumber(const rt::Text& tm) { return TrimToNumber(tm.text()); }

int TextMeshEx::TrimToNumber(std::string_view text) {
    int64_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        any = true;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max()) return 0;  // more than an int holds
    }
    return any ? static_cast<int>(value) : 0;
}

std::string TextMeshEx::FormatN0(int64_t value) {
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void TextMeshEx::IncreaseNumberWithAnimation(const rt::Ref<rt::Text>& tm, int goal, float duration) {
    TextMeshEx* runner = instance ? instance.get() : this;
    routine = runner->StartCoroutine(CoIncreaseNumberWithAnimation(tm, goal, duration), "IncreaseNumberWithAnimation");
}

rt::Task TextMeshEx::CoIncreaseNumberWithAnimation(rt::Ref<rt::Text> tm, int goal, float duration) {
    if (!tm) co_return;
    int64_t current = TrimToNumber(*tm);
    const int64_t steps = current < goal ? int64_t(goal) - current : current - int64_t(goal);
    if (steps == 0) co_return;
    const int64_t step = current < goal ? 1 : -1;
    // A duration that is not a number would never let a unit fall due: show everything at once.
    const double unit = std::isfinite(duration) ? double(duration) / double(steps) : 0.0;
    auto due = [unit](double t, int64_t k) { return t >= unit * double(k); };
    double t = 0;
    int64_t k = 0;  // units shown so far
    for (;;) {
        // Every unit k with t >= unit * k is due now; only the last one needs to reach the label.
        int64_t last = k - 1;
        if (!(unit > 0)) {
            last = steps - 1;
        } else if (due(t, k)) {
            const double guess = std::floor(t / unit);
            last = guess >= double(steps - 1) ? steps - 1 : std::max<int64_t>(k, int64_t(guess));
            while (last + 1 < steps && due(t, last + 1)) ++last;
            while (last > k && !due(t, last)) --last;
        }
        if (last >= k) {
            current += step * (last - k + 1);
            k = last + 1;
            tm->SetText(FormatN0(current));
            if (current == goal) co_return;
        }
        co_await rt::NextFrame{};
        if (!tm) co_return;  // the label was destroyed
        t += rt::Time::deltaTime();
    }
}
