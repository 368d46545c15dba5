/*
 * Switches a marker between its two child objects, or hides both, and registers the template that
 * builds such markers. The switches test each child for null, so a half-built marker does not
 * crash.
 */
#include "puzzle/GuideArea.h"

#include "pool/VHPool.h"
#include "runtime/store/Resources.h"

void GuideArea::ShowGuideArea() {
    if (guideArea) guideArea->SetActive(true);
    if (guideAreaEmpty) guideAreaEmpty->SetActive(false);
}

void GuideArea::ShowGuideAreaEmpty() {
    if (guideArea) guideArea->SetActive(false);
    if (guideAreaEmpty) guideAreaEmpty->SetActive(true);
}

void GuideArea::TurnOff() {
    if (guideArea) guideArea->SetActive(false);
    if (guideAreaEmpty) guideAreaEmpty->SetActive(false);
}

void GuideArea::RegisterTemplate() {
    // The pool looks names up in lower case, so the key is lowered too.
    const std::string key = VHPool::Lower(POOL_NAME);
    if (rt::Templates::Has(key)) return;
    rt::Templates::Register(key, [] {
        rt::Ref<rt::GameObject> go = rt::GameObject::Create(POOL_NAME);
        auto marker = go->AddComponent<GuideArea>();
        marker->guideArea = rt::GameObject::Create("guideArea", go);
        marker->guideAreaEmpty = rt::GameObject::Create("guideAreaEmpty", go);
        marker->guideAreaEmpty->SetActive(false);
        return go;
    });
}
