#pragma once
// The product facts of a test binary: the build tree's generated and source resources as the
// product's build roots, so that Resources::UseDefaultRoots finds the shipped resources.
#include <string>

#include "runtime/kernel/Product.h"

namespace plk::test {

inline rt::Product TestProduct() {
    rt::Product p;
    p.folderName = "plinkett-tests";
    p.buildResourceRoots = {std::string(PLK_TEST_BINARY_DIR) + "/resources", std::string(PLK_TEST_SOURCE_DIR) + "/resources"};
    return p;
}

}  // namespace plk::test
