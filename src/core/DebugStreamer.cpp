/*
 * Polls a static text once a frame and, when it has changed, rebuilds a text mesh from a short
 * history. Awake makes the mesh and OnDisable destroys it.
 */
#include "core/DebugStreamer.h"

#include <algorithm>

#include "runtime/kernel/Resets.h"

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("DebugStreamer", [] { DebugStreamer::message.reset(); });
}  // namespace

void DebugStreamer::Awake() {
    guiObj = rt::GameObject::Create(kConsoleName);
    guiObj->transform().SetPosition({0, 0, 0});
    guiObj->transform().SetLocalScale({0, 0, 1});
    guiTxt = guiObj->AddComponent<rt::TextMesh>();
    // A text written before the console existed is not shown.
    message_ = message;
}

void DebugStreamer::Update() {
    anchor_ = anchorAt;
    offset_ = pixelOffset;
    // Only a change counts, so the same text written twice in a row adds one line. Going back to
    // none adds an empty line.
    if (message == message_) return;
    message_ = message;
    std::string line = message_.value_or("");
    if (showLineMovement) line += std::string("\t") + pattern[static_cast<size_t>(patternIndex_)];
    messageHistory_.insert(messageHistory_.begin(), std::move(line));
    patternIndex_ = (patternIndex_ + 1) % static_cast<int>(pattern.size());
    while (static_cast<int>(messageHistory_.size()) > std::max(numberOfLines, 0)) messageHistory_.pop_back();
    messageHistoryLength_ = static_cast<int>(messageHistory_.size());
    displayText_.clear();
    for (auto it = messageHistory_.rbegin(); it != messageHistory_.rend(); ++it) {
        // The second test keeps the break after an empty oldest line: "" followed by "b" gives
        // "\nb".
        if (!displayText_.empty() || it != messageHistory_.rbegin()) displayText_ += '\n';
        displayText_ += *it;
    }
    if (guiTxt) guiTxt->SetText(displayText_);
}

void DebugStreamer::OnDisable() {
    if (guiObj) rt::DestroyImmediate(guiObj);
    guiObj = {};
    guiTxt = {};
}
