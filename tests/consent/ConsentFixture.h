#pragma once
// The consent tests' world: the shipped resources (settings, atlas), the scene manager's lock,
// the consent templates, a device in a chosen country and a recorder of the links opened.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "consent/ConsentTemplates.h"
#include "consent/VHConsent.h"
#include "core/LinuxExt.h"
#include "core/Platform.h"
#include "runtime/kernel/Product.h"
#include "runtime/render/Screen.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/store/Resources.h"
#include "scene/Scene.h"
#include "support/TestProduct.h"

namespace plk::test {

template <class Base>
class ConsentWorldOf : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        savedRoots_ = rt::Resources::Roots();
        rt::Product::Set(TestProduct());
        rt::Resources::UseDefaultRoots();
        Scene::Reset();
        Vornhale::Platform::Reset();
        VHConsent::Reset();
        ConsentTemplates::Register();
        rt::LinkOpener::SetMode(rt::LinkOpener::Mode::Launch);
        rt::LinkOpener::SetSpawner([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
    }
    void TearDown() override {
        VHConsent::Reset();
        Scene::Reset();
        rt::LinkOpener::Reset();
        Vornhale::Native::LinuxExt::Reset();
        Base::TearDown();
        rt::Resources::SetRoots(savedRoots_);
    }

    static void InCountry(const std::string& code) {
        Vornhale::Native::DeviceFacts facts = Vornhale::Native::LinuxExt::Facts();
        facts.localeId = code;
        Vornhale::Native::LinuxExt::SetFacts(facts);
    }

    // The links handed to the browser, in order.
    std::vector<std::string> opened;

private:
    std::vector<std::string> savedRoots_;
};

}  // namespace plk::test
