#pragma once
// The one level data tree of the run, and how it is loaded: from the shipped binary resource
// of the active data set ("Data.Root.<postfix>.bin"), or, for data tools, from the JSON text
// form and from a downloaded binary file.
#include <memory>
#include <string>

#include "data/Root.h"

class DataContainer {
public:
    // The tree; loads it from the resource of the current postfix while none is held, so a
    // failed load is tried again at the next read. May be null.
    static std::shared_ptr<Data::Root> Data();
    // Hands the container a tree (data tools, tests, and the data-set loader's result).
    static void SetData(std::shared_ptr<Data::Root> tree);
    static bool HasData();

    static void SetPostfix(const std::string& name);
    static const std::string& GetPostfix();

    // Replaces the held tree with a fresh read of the current postfix's resource.
    static void Reload();
    // Reads the current postfix's resource; null (logged) when it is missing or undecodable.
    static std::shared_ptr<Data::Root> LoadBinary();
    // "Data.Root.<postfix>.bin", or "Data.Root.bin" without a postfix.
    static std::string ResourceName();

    // Data tools: the text form through the installed file system.
    static std::shared_ptr<Data::Root> Load();
    static void Save(const std::shared_ptr<Data::Root>& tree);
    // Writes the tree, zero values included, to BinaryFilePath(); false (logged) on failure.
    static bool SaveBinary(const std::shared_ptr<Data::Root>& tree);
    // "<data folder>/Data/Resources/Data.Root[.<postfix>].bin.bytes"
    static std::string BinaryFilePath();
    // Reads a binary data set from a file and holds the result (even null).
    static std::shared_ptr<Data::Root> LoadBinaryFromFile(const std::string& path);

    // The application's data folder, under which the text form and binary saves live.
    // Default: the key-value store's folder ($XDG_DATA_HOME/plinkett or ~/.local/share/plinkett).
    static const std::string& DataFolder();
    static void SetDataFolder(std::string folder);
};
