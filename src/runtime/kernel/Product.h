#pragma once
// The product the runtime runs, as the program states it at start (before it opens the store or
// the resources): the folder name of its data ("$XDG_DATA_HOME/<folderName>") and of its
// installed resources ("<prefix>/share/<folderName>/resources"), and the resource folders of the
// build tree, used when no installed copy is found. The runtime names no product of its own.
#include <string>
#include <vector>

namespace rt {

struct Product {
    // Empty: the running executable's file name.
    std::string folderName;
    std::vector<std::string> buildResourceRoots;

    static void Set(Product product);
    static const Product& Get();
    // folderName, or the executable's file name when the program gave none.
    static std::string FolderName();
};

}  // namespace rt
