#pragma once
// Bubble views on a small board with the shipped art and sounds: the pooled "Bubble" view and
// its companion stand-ins, and probe templates for the effect views and pop-ups, which record
// the messages that start them.
#include <memory>
#include <string>
#include <vector>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "pool/VHPool.h"
#include "puzzle/BubbleHandler.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "puzzle/ScorePopups.h"
#include "runtime/kernel/ClassInfo.h"
#include "runtime/kernel/Product.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Time.h"
#include "support/EngineFixture.h"
#include "support/TestProduct.h"

namespace plk::test {

// Stands in for an effect view: keeps every start message with its argument.
class ViewTestEffectProbe : public VHRecycler {
    RT_COMPONENT(ViewTestEffectProbe, VHRecycler, "ViewTestEffectProbe")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        h.Add("Play", &ViewTestEffectProbe::Play);
        h.Add("StartAnimation", &ViewTestEffectProbe::StartAnimation);
        h.Add("StartRainbowAnimation", &ViewTestEffectProbe::StartRainbowAnimation);
    }
    void Play() { calls.push_back("Play"); }
    void StartAnimation(const rt::Value& v) {
        calls.push_back("StartAnimation");
        color = v.isInt32() ? v.asInt32() : -1;
    }
    void StartRainbowAnimation() { calls.push_back("StartRainbowAnimation"); }
    std::vector<std::string> calls;
    int color = -2;
};

// A component to run routines on, as the level controller does.
class ViewTestHost : public rt::Component {
    RT_COMPONENT(ViewTestHost, rt::Component, "ViewTestHost")
};

class BubbleViewTest : public EngineTest {
protected:
    static constexpr const char* kEffects[] = {"MatchAnimation", "BurningSmall", "BurningBig",  "MagicPang",
                                               "LightningFull",  "ChainCracker", "PaintChange", "IceCracker",
                                               "WoodCrash",      "IronCrash"};
    void SetUp() override {
        EngineTest::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Product::Set(TestProduct());
        rt::Resources::UseDefaultRoots();
        VHPool::Reset();
        VHSound::Reset();
        VHSoundHelper::Reset();
        PuzzleArea::Register();
        if (withProbes) {
            for (const char* name : kEffects) Probe(name);
            Popup<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME);
            Popup<PlusMinusHandler>(PlusMinusHandler::POOL_NAME);
        }
        area = rt::GameObject::Create("area");
        board = rt::GameObject::Create("board", area);
        host = rt::GameObject::Create("ctrl")->AddComponent<ViewTestHost>();
        BubbleHandler::Random().Seed(11);
    }
    void TearDown() override {
        VHPool::Reset();
        rt::Templates::Clear();
        VHSound::Reset();
        VHSoundHelper::Reset();
        rt::Resources::SetRoots(savedRoots_);
        EngineTest::TearDown();
    }
    static void Probe(const std::string& name) {
        rt::Templates::Register(VHPool::Lower(name), [name] {
            auto go = rt::GameObject::Create(name);
            go->AddComponent<ViewTestEffectProbe>();
            return go;
        });
    }
    template <class T>
    static void Popup(const std::string& name) {
        rt::Templates::Register(VHPool::Lower(name), [name] {
            auto go = rt::GameObject::Create(name);
            go->AddComponent<T>();
            return go;
        });
    }

    rt::Ref<BubbleHandler> Make(int32_t c, BubbleType t, rt::Vec3 at = {0, 0, 0}) {
        auto view = VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, board);
        view->transform().SetLocalPosition(at);
        view->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, c, ToInt(t)}));
        return view;
    }
    // "-" for a layer that is off, "" for one that is on without a picture, else its picture.
    static std::string Shown(const rt::Ref<rt::SpriteRenderer>& layer) {
        if (!layer || !layer->gameObject().activeSelf()) return "-";
        return layer->spriteName();
    }
    // The objects of a pool name that are handed out (not those given back and not yet free).
    static std::vector<rt::Ref<rt::GameObject>> Using(const char* name) {
        std::vector<rt::Ref<rt::GameObject>> out;
        for (auto& go : VHPool::GetUsingItems(name))
            if (VHPool::IsOccupied(go)) out.push_back(go);
        return out;
    }
    static rt::Ref<ViewTestEffectProbe> LastProbe(const char* name) {
        auto items = Using(name);
        return items.empty() ? rt::Ref<ViewTestEffectProbe>() : items.back()->GetComponent<ViewTestEffectProbe>();
    }

    // Report of a routine: the frame it came in, the points and the view.
    struct Reported {
        int frame = -1;
        int32_t points = -1;
        rt::Ref<BubbleHandler> view;
    };
    BubbleHandler::Report Recorder(Reported& out) {
        return [&out](const rt::Ref<BubbleHandler>& v, int32_t points) {
            out.frame = rt::Time::frameCount();
            out.points = points;
            out.view = v;
        };
    }
    // Steps frames until the report came, at most `limit`; the frames stepped.
    static int RunUntil(const Reported& r, int limit = 600) {
        int n = 0;
        while (r.frame < 0 && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    bool withProbes = true;
    rt::Ref<rt::GameObject> area, board;
    rt::Ref<ViewTestHost> host;

private:
    std::vector<std::string> savedRoots_;
};

}  // namespace plk::test
