/*
 * Keeps a registry of living GUI drawers, filled by the constructor and emptied by the destructor,
 * and paints them by depth. PaintAll first picks and sorts the visible ones, then gives each its
 * own painter over the shared DrawList.
 */
#include "runtime/render/GuiDrawer.h"

#include "runtime/kernel/Guarded.h"

#include <algorithm>
#include <vector>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/DrawList.h"

namespace rt {
namespace {
// Never destroyed: drawers that outlive static destruction at exit still find it.
std::vector<GuiDrawer*>& Drawers() {
    static auto* v = new std::vector<GuiDrawer*>;
    return *v;
}
}  // namespace

GuiDrawer::GuiDrawer() { Drawers().push_back(this); }

GuiDrawer::~GuiDrawer() {
    auto& v = Drawers();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

int GuiDrawer::count() { return static_cast<int>(Drawers().size()); }

void GuiDrawer::PaintAll(DrawList& list) {
    // Painting runs over this separate list, so an OnGUI that makes new drawers can grow the
    // registry without disturbing the loop.
    std::vector<GuiDrawer*> visible;
    for (GuiDrawer* d : Drawers()) {
        const auto* c = dynamic_cast<const Component*>(d);
        // A drawer that is not a Component has no enabled state, so it is taken every time and
        // paints with object id 0.
        if (!c || c->isActiveAndEnabled()) visible.push_back(d);
    }
    std::stable_sort(visible.begin(), visible.end(),
                     [](const GuiDrawer* a, const GuiDrawer* b) { return a->guiDepth() > b->guiDepth(); });
    for (GuiDrawer* d : visible) {
        const auto* c = dynamic_cast<const Component*>(d);
        GuiPainter painter(list, c ? c->gameObject().GetInstanceID() : 0, c ? c->typeName().c_str() : "GUI");
        GuardedCall("a GUI pass", [&] { d->OnGUI(painter); });
    }
}

}  // namespace rt
