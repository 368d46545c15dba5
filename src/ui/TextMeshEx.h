#pragma once
// Counts the number shown on a canvas text label up or down to a goal over a given time, one
// unit at a time: the first unit at once, then in step with the clock (several units in a frame
// when they are shorter than a frame). Every count runs on the TextMeshEx that woke last.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/canvas/Text.h"

class TextMeshEx : public rt::Component {
    RT_COMPONENT(TextMeshEx, rt::Component, "TextMeshEx")
public:
    static constexpr const char* NUMBERS = "0123456789";
    // The TextMeshEx that woke last.
    static inline rt::Ref<TextMeshEx> instance;

    // The count routine started last by this component.
    rt::Routine routine;

    // Starts a count on `tm` towards `goal` over `duration` seconds of scaled time. It runs on
    // `instance` (on this component when none has woken).
    void IncreaseNumberWithAnimation(const rt::Ref<rt::Text>& tm, int goal, float duration);
    static rt::Task CoIncreaseNumberWithAnimation(rt::Ref<rt::Text> tm, int goal, float duration);

    // The digits of the label's text, in order, read as a 32-bit number; 0 when there are none
    // or more than a 32-bit number holds. Signs, separators and words are dropped.
    static int TrimToNumber(const rt::Text& tm);
    static int TrimToNumber(std::string_view text);
    // The number with group separators and no decimals: 1234567 -> "1,234,567".
    static std::string FormatN0(int64_t value);

protected:
    void Awake() override;
};
