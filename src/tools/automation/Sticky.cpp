#include "tools/automation/Sticky.h"

#include <utility>

#include "core/Guid.h"
#include "runtime/kernel/Log.h"
#include "tools/automation/Element.h"

namespace QTR {

rt::Ref<Sticky> Sticky::Place(rt::GameObject& object, std::string guid) {
    auto s = object.AddComponent<Sticky>();
    s->m_bUnsafe = false;
    s->m_sUniqueGuid = guid.empty() ? Vornhale::Guid::NewText() : std::move(guid);
    s->StorePlace();
    return s;
}

std::string Sticky::Id() const { return std::string("QTR-") + (m_bUnsafe ? "UNSAFE-" : "") + m_sUniqueGuid; }

void Sticky::Start() {
    // The first sticky of the object keeps it; a later one refuses to give a second id.
    if (gameObject().GetComponent<Sticky>().get() != this) {
        rt::Log::Error(kTwoStickies);
        return;
    }
    if (m_sUniqueGuid.empty()) m_sUniqueGuid = Vornhale::Guid::NewText();
    StorePlace();
}

void Sticky::StorePlace() {
    m_sPath = Element::ConstructXPath(ElementRef::TransformOf(gameObject()));
    m_sName = gameObject().name();
}

}  // namespace QTR
