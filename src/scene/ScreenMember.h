#pragma once
// A screen member: the object under a screen root ("GameScene", "PopupWnd", "UIOverlay"), its
// "cam" child with the member's camera (at `depth`; the touch dispatcher casts through it), its
// "curtain" child (a box collider that blocks touches while the member changes) and its handler.
// Every screen and popup is built with it, so the scene manager finds the same shape everywhere.
#include <string>

#include "runtime/kernel/Object.h"

// The member, its "cam" and its "curtain", without a handler.
rt::Ref<rt::GameObject> BuildMemberObject(const rt::Ref<rt::GameObject>& root, const std::string& name, float depth);

template <class Handler>
rt::Ref<rt::GameObject> BuildMember(const rt::Ref<rt::GameObject>& root, const std::string& name, float depth) {
    rt::Ref<rt::GameObject> member = BuildMemberObject(root, name, depth);
    member->AddComponent<Handler>();
    return member;
}
