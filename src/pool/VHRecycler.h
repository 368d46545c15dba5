#pragma once
// The pool state of a pooled object; the base of every pooled view.
#include <cstddef>
#include <cstdint>

#include "runtime/kernel/Object.h"

enum class RECYCLE_STATE : int32_t {
    ABANDONED = 0,  // given back; waits for the pool's recycling routine
    PREPARED = 1,   // free for reuse
    OCCUPIED = 2,   // handed out
};

class VHRecycler : public rt::Component {
    RT_COMPONENT(VHRecycler, rt::Component, "VHRecycler")
public:
    // Written by the pool (VHPool), read by anyone: the pool keeps an index of where free
    // objects may be, which writes from elsewhere would bypass.
    RECYCLE_STATE State = RECYCLE_STATE::PREPARED;

    bool IsPrepared() const { return State == RECYCLE_STATE::PREPARED && IsRecycleable(); }

    // Free objects are the inactive ones: something that activates a free object takes it out
    // of reuse.
    virtual bool IsRecycleable() const { return !gameObject().activeSelf(); }
    virtual void Release() { gameObject().SetActive(false); }
    virtual void Reset() { gameObject().SetActive(true); }

private:
    friend class VHPool;
    size_t poolList_ = static_cast<size_t>(-1);  // where the pool keeps this object
    size_t poolSlot_ = static_cast<size_t>(-1);
};
