/*
 * Runs the tween shortcuts for sprites, texts, materials and audio sources and reads the animated
 * property back from the object. Frames are stepped by hand at 1/60 s each, so 30 frames are half
 * a second and the expected values follow by arithmetic. The sprite and text tests find their
 * tween again through the object's address, to kill it or complete it. The material test covers a
 * tween whose object goes away first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/audio/AudioSource.h"
#include "runtime/render/Material.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class TweenShortcutsTest : public plk::test::EngineTest {};

}  // namespace

TEST_F(TweenShortcutsTest, SpriteFadeIsKeyedByTheSpriteAndKeepsItsTint) {
    auto go = GameObject::Create("Shine");
    Ref<SpriteRenderer> sprite = go->AddComponent<SpriteRenderer>();
    sprite->SetColor({1, 0.5f, 0.5f, 0});
    Tweens::Fade(*sprite, 0.7f, 1.f).SetEase(Ease::Linear);
    Frames(30);
    // Half of the one-second fade from 0 to 0.7 has passed, which gives 0.35.
    EXPECT_NEAR(sprite->color().a, 0.35f, 1e-4f);
    EXPECT_EQ(sprite->color().g, 0.5f);
    // Stopping a tint means killing the tweens of that element where they stand.
    EXPECT_TRUE(Tweens::IsTweeningTarget(sprite.get()));
    EXPECT_EQ(Tweens::KillTarget(sprite.get()), 1);
    Frames(30);
    EXPECT_NEAR(sprite->color().a, 0.35f, 1e-4f);
}

TEST_F(TweenShortcutsTest, TextColourCompletesByTarget) {
    auto go = GameObject::Create("Label");
    Ref<TextMesh> text = go->AddComponent<TextMesh>();
    Tweens::ColorTo(*text, {0.2f, 0.4f, 0.6f, 0.8f}, 0.5f);
    Frames(3);
    // Only 0.05 s of the 0.5 s has run, so the exact end colour must come from the jump.
    EXPECT_EQ(Tweens::CompleteTarget(text.get()), 1);
    EXPECT_EQ(text->color(), (Color{0.2f, 0.4f, 0.6f, 0.8f}));
}

TEST_F(TweenShortcutsTest, MaterialTweenDiesQuietlyWhenTheMaterialIsReleased) {
    auto material = Material::Create("Fade");
    material->SetColor({0, 0, 0, 0});
    // Usable only until material.reset() below, since a raw pointer does not keep the material
    // alive.
    Material* raw = material.get();
    int completed = 0;
    Tween t = Tweens::Fade(material, 1.f, 1.f).OnComplete([&] { ++completed; });
    Frames(10);
    EXPECT_GT(raw->color().a, 0);
    material.reset();  // the sanitizer build catches a write into the freed material
    Frames(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenShortcutsTest, VoiceVolumeAndPitch) {
    auto go = GameObject::Create("Voice");
    Ref<AudioSource> voice = go->AddComponent<AudioSource>();
    voice->SetVolume(1);
    voice->SetPitch(1);
    Tweens::Volume(*voice, 0, 0.5f).SetEase(Ease::Linear);
    Tweens::Pitch(*voice, 2, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(voice->volume(), 0.5f, 1e-4f);
    EXPECT_NEAR(voice->pitch(), 1.5f, 1e-4f);
    Frames(15);
    EXPECT_EQ(voice->volume(), 0);
    EXPECT_EQ(voice->pitch(), 2);
}
