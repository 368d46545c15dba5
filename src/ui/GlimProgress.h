#pragma once
// A sprite drawn to a percentage of its width, always from its left edge; the image shown is the
// right part (default) or, with IsLeftDraw, the left part. Percent is stored as given; outside
// 0..100 the interpolation clamps, so it draws as the nearest end.
#include "runtime/render/SpriteRenderer.h"

class GlimProgress : public rt::SpriteRenderer {
    RT_COMPONENT(GlimProgress, rt::SpriteRenderer, "GlimProgress")
public:
    GlimProgress() = default;
    explicit GlimProgress(std::shared_ptr<rt::SpriteCollection> c, std::string_view spriteName = {})
        : rt::SpriteRenderer(std::move(c), spriteName) {
        ForceBuild();
    }

    float Percent() const { return _percent; }
    void SetPercent(float p);
    bool IsLeftDraw() const { return _isLeftDraw; }
    void SetIsLeftDraw(bool on);

    float _percent = 0;
    bool _isLeftDraw = false;

    // Adds a plain sprite to `go` by image name; none (logged) when the collection lacks it.
    static rt::Ref<rt::SpriteRenderer> AddComponent(const rt::Ref<rt::GameObject>& go,
                                                    const std::shared_ptr<rt::SpriteCollection>& collection,
                                                    std::string_view spriteName);

protected:
    void Build() override;
};
