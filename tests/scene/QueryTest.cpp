// Camera, bound and handler queries, curtain and banner geometry, blur and the message block.
#include <gmock/gmock.h>

#include "SceneTestKit.h"
#include "runtime/render/Camera2D.h"
#include "runtime/render/Renderer.h"
#include "runtime/store/Resources.h"
#include "scene/MessageBlock.h"
#include "scene/ScreenBlurEffect.h"

using namespace scene_test;

namespace {

// Tolerance for sizes that follow from round camera values. Checks based on the toolkit camera's
// extents use a looser 1e-3, because there the numbers are larger and less round.
constexpr float kEps = 1e-5f;

// Starts each test with scene A already current and no popup or overlay shown, so the queries have
// a known answer before anything else is opened.
class QueryTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A name without "Adreno" selects the blur effect path. Setting it here for each test also
        // undoes the Adreno names that two of the tests set.
        Scene::SetGraphicsDeviceName("Headless");
        Layout l;
        l.scenes = {{"A", 1}};
        l.popups = {{"P"}};
        // O has depth 0, and O2 and O3 tie at 3. TopOverlayCamera needs both cases: a depth that
        // does not count, and a tie that the order must settle.
        l.overlays = {{"O", 0}, {"O2", 3}, {"O3", 3}};
        // Only scene members get the panel/button branch, which gives the lookups a nested object
        // two levels below the root.
        l.decorate = [](const rt::Ref<rt::GameObject>& m, Kind kind) {
            if (kind == Kind::Scene) {
                auto panel = rt::GameObject::Create("panel", m);
                rt::GameObject::Create("button", panel);
            }
        };
        LoadScreens(l);
        // With a change time of 0 the change completes inside ChangeTo, so A is current when SetUp
        // returns and no test has to run frames first.
        Scene::SetSceneChangeTime(0);
        Scene::ChangeTo("A");
    }
    // The orthographic size is half the view's height and the aspect is width over height: size 5
    // and aspect 0.5 give a view 5 wide and 10 high.
    static rt::Ref<rt::Camera> OrthoCamera(float size, float aspect) {
        auto go = rt::GameObject::Create("testcam");
        auto cam = go->AddComponent<rt::Camera>();
        cam->SetOrthographicSize(size);
        cam->SetAspect(aspect);
        return cam;
    }
};

TEST_F(QueryTest, FindSceneRootAndHandlerLookups) {
    auto a = Scene::FindSceneMember("A");
    auto button = a->FindChild("panel/button");
    EXPECT_EQ(Scene::FindSceneRoot(button), a);
    EXPECT_TRUE(Scene::IsSceneRoot(a));
    EXPECT_FALSE(Scene::IsSceneRoot(button));
    // A popup member lies under the popup root, so climbing from it never meets a scene and the
    // result is empty.
    EXPECT_FALSE(Scene::FindSceneRoot(Scene::FindPopupMember("P")));
    EXPECT_TRUE(Scene::GetHandler(a).As<SceneRecorder>());
    // GetHandler looks at the given object only. FindHandler, used below, climbs the parents until
    // it reaches A, which holds the recorder.
    EXPECT_FALSE(Scene::GetHandler(button));
    EXPECT_TRUE(Scene::GetHandlerTyped<IGameScene>(a));
    EXPECT_EQ(Scene::FindHandler<IHandlerBase>(button), a);
    EXPECT_EQ(Scene::FindInChildren(a, "button"), button);
    // The search includes the object it starts from, so A finds itself.
    EXPECT_EQ(Scene::FindInChildren(a, "A"), a);
    // An inactive object is skipped by the search, so hiding the button makes the same call return
    // nothing.
    button->SetActive(false);
    EXPECT_FALSE(Scene::FindInChildren(a, "button"));
    EXPECT_EQ(Scene::FindCameraForObject(a->FindChild("panel")), Scene::GetCamera(a));
}

TEST_F(QueryTest, CameraProperties) {
    EXPECT_EQ(Scene::SceneCamera(), Scene::GetCamera(Scene::FindSceneMember("A")));
    EXPECT_FALSE(Scene::PopupCamera());
    EXPECT_FALSE(Scene::TopOverlayCamera());
    Scene::ShowOverlay("O");  // depth 0: never the top overlay camera
    EXPECT_FALSE(Scene::TopOverlayCamera());
    // O3 is shown before O2, so a rule that took the first overlay shown would pick O3 and fail
    // the check below.
    Scene::ShowOverlay("O3");
    Scene::ShowOverlay("O2");
    // Equal depths: the first in the cache's order.
    EXPECT_EQ(Scene::TopOverlayCamera(), Scene::GetCamera(Scene::FindOverlayMember("O2")));
    Scene::ShowPopup("P");
    EXPECT_EQ(Scene::PopupCamera(), Scene::GetCamera(Scene::FindPopupMember("P")));
}

TEST_F(QueryTest, CurtainCoversATenthMoreThanThePlainCameraView) {
    auto a = Scene::FindSceneMember("A");
    auto cam = Scene::GetCamera(a);
    // The view is 5 x 10. A tenth more on each side makes a factor of 1.2, hence a collider of 6 x
    // 12.
    cam->SetOrthographicSize(5);
    cam->SetAspect(0.5f);
    Scene::SetCurtain(a, true);
    auto box = Scene::GetCurtain(a)->GetComponent<rt::BoxCollider>();
    EXPECT_NEAR(box->size().x, 6, kEps);
    EXPECT_NEAR(box->size().y, 12, kEps);
    EXPECT_NEAR(box->size().z, 1.2f, kEps);
    // Switching it off leaves the size alone.
    cam->SetOrthographicSize(1);
    // The view is now only 2 high, so a recalculation would give 2.4. A height that is still 12
    // shows that the collider is measured only when the curtain goes on.
    Scene::SetCurtain(a, false);
    EXPECT_NEAR(box->size().y, 12, kEps);
}

TEST_F(QueryTest, CurtainOfABottomLeftToolkitCameraIsCentredOnItsExtents) {
    auto a = Scene::FindSceneMember("A");
    auto camObj = Scene::GetCamera(a)->gameObjectRef();
    auto tk = camObj->AddComponent<rt::Camera2D>();
    // With this origin the view starts at the camera's position instead of being centred on it. A
    // collider centred on the camera would miss part of the screen, so its centre has to move by
    // half the extents.
    tk->SetOrthographicOrigin(rt::Camera2D::Origin::BottomLeft);
    const rt::Rect ext = tk->screenExtents();
    Scene::SetCurtain(a, true);
    auto box = Scene::GetCurtain(a)->GetComponent<rt::BoxCollider>();
    EXPECT_NEAR(box->size().x, ext.width * 1.2f, 1e-3f);
    EXPECT_NEAR(box->size().y, ext.height * 1.2f, 1e-3f);
    EXPECT_NEAR(box->center().x, ext.width / 2, 1e-3f);
    EXPECT_NEAR(box->center().y, ext.height / 2, 1e-3f);
    // The camera size query reports the plain extents, without the curtain's factor of 1.2.
    EXPECT_EQ(Scene::GetCameraSizeInWorldSpace(Scene::GetCamera(a)), (rt::Vec2{ext.width, ext.height}));
}

TEST_F(QueryTest, BannerBlockIsAStripAlongTheBottomOfThePlainView) {
    auto cam = OrthoCamera(5, 0.5f);
    // The strip takes 0.078125 of the view's height: 10 * 0.078125 = 0.78125. Its centre lies at
    // -(5 - 0.390625) = -4.609375, so its lower edge falls exactly on the view's lower edge at -5.
    Scene::BlockBanner(cam);
    auto box = cam->GetComponent<rt::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->size().x, 5, kEps);
    EXPECT_NEAR(box->size().y, 10 * 0.078125f, kEps);
    EXPECT_NEAR(box->size().z, 0.1f, kEps);
    EXPECT_NEAR(box->center().y, -(5 - 5 * 0.078125f), kEps);
    EXPECT_NEAR(box->center().z, 1, kEps);
    Scene::BlockBanner({});  // no camera: nothing
    EXPECT_EQ(Scene::GetCameraSizeInWorldSpace(cam), (rt::Vec2{5, 10}));
}

TEST_F(QueryTest, BoundsEncloseRenderersAndColliders) {
    auto root = rt::GameObject::Create("thing");
    // The root stands away from the origin so that world and relative results differ: the child's
    // collider is centred at x = 11 in the world, but at x = 1 from the root.
    root->transform().SetPosition({10, 0, 0});
    auto child = rt::GameObject::Create("child", root);
    child->transform().SetLocalPosition({1, 0, 0});
    child->AddComponent<rt::BoxCollider>(rt::Vec3{2, 2, 2});
    // Nothing here has a renderer, so the render bound shrinks to a point at the root's world
    // position. A collider does not count for it.
    const rt::Bounds render = Scene::GetRenderBound(root);
    EXPECT_EQ(render.center, (rt::Vec3{10, 0, 0}));
    EXPECT_EQ(render.extents, (rt::Vec3{0, 0, 0}));
    // Unlike the render bound, this one counts colliders and is measured from the object: 11 - 10
    // = 1 for the centre, and half of the 2-unit cube for the extents.
    const rt::Bounds b = Scene::GetBound(root);
    EXPECT_NEAR(b.center.x, 1, kEps);  // relative to the object
    EXPECT_NEAR(b.extents.x, 1, kEps);
    EXPECT_NEAR(b.extents.y, 1, kEps);
}

TEST_F(QueryTest, BlurOnAnAdrenoDeviceShowsTheMessageBlockInstead) {
    // The odd capitals check that the device name is matched without regard to case, and that the
    // match may lie inside a longer name.
    Scene::SetGraphicsDeviceName("Qualcomm AdReNo (TM) 640");
    EXPECT_FALSE(Scene::SupportsFastBlur());
    auto cam = OrthoCamera(5, 0.5f);
    // The colour's alpha is 0, yet the plane ends at 0.85 below: the colour supplies red, green
    // and blue, while the opacity comes from the block's fadeTarget.
    Scene::SetBlur(cam, true, rt::Color{0.2f, 0.2f, 0.2f, 0});
    auto block = Scene::BlurReplacement();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->name(), "blurReplacement");
    EXPECT_TRUE(block->activeSelf());
    EXPECT_EQ(block->parent(), cam->gameObjectRef());
    auto mb = block->GetComponent<MessageBlock>();
    EXPECT_FLOAT_EQ(mb->fadeTarget, 0.85f);
    Frames(20);
    EXPECT_NEAR(mb->PlaneColor().a, 0.85f, kEps);
    EXPECT_NEAR(mb->PlaneColor().r, 0.2f, kEps);
    Scene::SetBlur(cam, false);
    // Switching the blur off deactivates the block within the call. This differs from calling Hide
    // on the block, which fades first.
    EXPECT_FALSE(block->activeSelf());
    Scene::SetBlur(cam, true);
    EXPECT_EQ(Scene::BlurReplacement(), block);  // kept and reused
}

// Showing the block while it hides takes over the hide's fade: the hide's end (renderer off,
// block deactivated) must not run, inside Show or later.
TEST_F(QueryTest, MessageBlockShownWhileHidingStaysShown) {
    Scene::SetGraphicsDeviceName("Qualcomm Adreno (TM) 640");
    auto cam = OrthoCamera(5, 0.5f);
    Scene::SetBlur(cam, true);
    auto block = Scene::BlurReplacement();
    ASSERT_TRUE(block);
    auto mb = block->GetComponent<MessageBlock>();
    Frames(20);
    mb->Hide();
    // Five frames leave the hide's fade partway. The case depends on this: had the fade ended, the
    // block would already be inactive and Show would have nothing to take over.
    Frames(5);
    mb->Show(cam);
    // The renderer is checked as well as the block, because the end of a hide switches off the
    // renderer and leaves the plane object active.
    auto plane = mb->plane->GetComponent<rt::Renderer>();
    EXPECT_TRUE(block->activeSelf());
    EXPECT_TRUE(plane->enabled());
    // Long enough for the interrupted hide to have reached its end, so a completion that was still
    // pending would show up in the checks below.
    Frames(30);
    EXPECT_TRUE(block->activeSelf());
    EXPECT_TRUE(plane->enabled());
    EXPECT_NEAR(mb->PlaneColor().a, 0.85f, kEps);
}

TEST_F(QueryTest, BlurElsewhereDrivesTheCamerasBlurEffect) {
    EXPECT_TRUE(Scene::SupportsFastBlur());
    auto cam = OrthoCamera(5, 0.5f);
    Scene::SetBlur(cam, false);  // no effect yet: nothing
    EXPECT_FALSE(cam->GetComponent<ScreenBlurEffect>());
    Scene::SetBlur(cam, true);
    auto fx = cam->GetComponent<ScreenBlurEffect>();
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->downsample, 2);
    EXPECT_EQ(fx->shader, "Hidden/FastBlur");
    EXPECT_TRUE(fx->enabled());
    // The strength is animated, so the end values of 9 and 3 are read only after the ramp has had
    // time to finish.
    Frames(20);
    EXPECT_FLOAT_EQ(fx->blurSize, 9);
    EXPECT_EQ(fx->blurIterations, 3);
    Scene::SetBlur(cam, false);
    Frames(20);
    EXPECT_FLOAT_EQ(fx->blurSize, 0);
    EXPECT_EQ(fx->blurIterations, 1);
    // The effect is disabled once the ramp down has ended, but the component stays on the camera.
    EXPECT_FALSE(fx->enabled());
    EXPECT_FALSE(Scene::BlurReplacement());
}

// --- message block -----------------------------------------------------------------------------

class MessageBlockTest : public SceneTest {
protected:
    // EnsureTemplate has to come first: Instantiate finds the block by its template name, which
    // must be registered by then.
    static rt::Ref<MessageBlock> MakeBlock() {
        MessageBlock::EnsureTemplate();
        auto go = rt::Templates::Instantiate(MessageBlock::kTemplateName);
        return go->GetComponent<MessageBlock>();
    }
};

TEST_F(MessageBlockTest, GeometryFollowsTheCamerasView) {
    auto camObj = rt::GameObject::Create("cam");
    auto cam = camObj->AddComponent<rt::Camera>();
    cam->SetOrthographicSize(5);
    cam->SetAspect(0.5f);
    auto mb = MakeBlock();
    mb->Show(cam);
    EXPECT_EQ(mb->gameObject().parent(), camObj);
    // The block is a child of the camera, so this local position puts it one unit in front of the
    // lens wherever the camera moves.
    EXPECT_EQ(mb->transform().localPosition(), (rt::Vec3{0, 0, 1}));
    EXPECT_EQ(mb->plane->transform().localScale(), (rt::Vec3{5, 10, 1}));
    // The circle takes the view's width of 5 on each axis, so it stays round in a view twice as
    // high as wide.
    EXPECT_EQ(mb->circle->transform().localScale(), (rt::Vec3{5, 5, 5}));
    EXPECT_FLOAT_EQ(mb->message->transform().localScale().x, 0.1125003f);
    EXPECT_FLOAT_EQ(mb->message->transform().localPosition().y, -0.75f);
    EXPECT_EQ(MessageBlock::GetCameraScale(*cam), (rt::Vec3{5, 10, 1}));
}

TEST_F(MessageBlockTest, ShowDimsToTheFadeTargetAndHideFadesOutThenDeactivates) {
    auto cam = rt::GameObject::Create("cam")->AddComponent<rt::Camera>();
    auto mb = MakeBlock();
    mb->fadeTarget = 0.85f;
    mb->SetText("Please wait");
    EXPECT_EQ(mb->Text(), "Please wait");
    mb->Show(cam);
    EXPECT_EQ(mb->PlaneColor().a, 0);  // at once
    // Nine frames fall inside the fade and the ten after them carry it past its end, so the first
    // check needs a value between the limits and the last one the target itself.
    Frames(9);
    EXPECT_GT(mb->PlaneColor().a, 0.3f);
    EXPECT_LT(mb->PlaneColor().a, 0.85f);
    Frames(10);
    EXPECT_NEAR(mb->PlaneColor().a, 0.85f, kEps);
    // The circle spins counter-clockwise, beyond a whole turn.
    Frames(120);
    // After 139 frames in all the angle has passed 360 and is not wrapped back to 0, so code that
    // reads it must not expect a value within one turn.
    EXPECT_GT(mb->circle->transform().localEulerAngles().z, 360);

    mb->Hide();
    // Hide only starts the fade. The object has to stay active until the fade ends, or there would
    // be nothing left to see fading.
    EXPECT_TRUE(mb->gameObject().activeSelf());
    Frames(20);
    EXPECT_NEAR(mb->PlaneColor().a, 0, kEps);
    EXPECT_FALSE(mb->gameObject().activeSelf());
    EXPECT_TRUE(mb->plane->activeSelf());  // the plane itself stays active
}

TEST_F(MessageBlockTest, BottomLeftToolkitCameraPutsTheBlockAtTheCentreOfItsExtents) {
    auto camObj = rt::GameObject::Create("cam");
    camObj->AddComponent<rt::Camera>();
    auto tk = camObj->AddComponent<rt::Camera2D>();
    tk->SetOrthographicOrigin(rt::Camera2D::Origin::BottomLeft);
    auto mb = MakeBlock();
    mb->Show(camObj->GetComponent<rt::Camera>());
    const rt::Rect e = tk->screenExtents();
    // The block is placed at the middle of the extents, counted from their own corner, so e.x and
    // e.y are added as well as half the size.
    EXPECT_EQ(mb->transform().localPosition(), (rt::Vec3{e.x + e.width / 2, e.y + e.height / 2, 1}));
    EXPECT_EQ(mb->plane->transform().localScale(), (rt::Vec3{e.width, e.height, 1}));
}

}  // namespace
