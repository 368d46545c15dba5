#pragma once
// A developer's console: the last few texts written to DebugStreamer::message, one line each,
// the newest at the bottom, with an optional spinning mark that shows lines still arriving.
// Placed in a scene by hand; the game writes nothing to it.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/TextMesh.h"

class DebugStreamer : public rt::Component {
    RT_COMPONENT(DebugStreamer, rt::Component, "DebugStreamer")
public:
    static constexpr const char* kConsoleName = "Debug Streamer";

    // The line to show next; any code may write it. None until something does.
    static inline std::optional<std::string> message;

    bool showLineMovement = false;
    rt::TextAnchor anchorAt = rt::TextAnchor::LowerLeft;
    int numberOfLines = 5;
    int pixelOffset = 5;

    rt::Ref<rt::GameObject> guiObj;
    rt::Ref<rt::TextMesh> guiTxt;

    const std::vector<std::string>& messageHistory() const { return messageHistory_; }  // newest first
    int messageHistoryLength() const { return messageHistoryLength_; }
    const std::string& displayText() const { return displayText_; }
    int patternIndex() const { return patternIndex_; }

    static constexpr std::array<const char*, 4> pattern = {"-", "\\", "|", "/"};

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    std::optional<std::string> message_;
    std::vector<std::string> messageHistory_;
    int messageHistoryLength_ = 0;
    std::string displayText_;
    int patternIndex_ = 0;
    // Copied each frame for a layout that does not read them yet.
    rt::TextAnchor anchor_ = rt::TextAnchor::LowerLeft;
    int offset_ = 5;
};
