#pragma once
// Shared helpers of the level data tests: hex bytes, small trees, and a fixture that gives every
// test a fresh store, file system, container and resource folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/BinaryFormat.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "data/JsonFileSystem.h"
#include "data/Root.h"

namespace plk_test {

std::vector<uint8_t> Bytes(const std::string& hex);  // "08 03 18 02"
std::string Hex(const std::string& bytes);
std::string Hex(const std::vector<uint8_t>& bytes);
// A length-delimited field holding `body`.
std::vector<uint8_t> Field(int number, const std::vector<uint8_t>& body);
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts);

std::shared_ptr<Data::Level> MakeLevel(const std::string& key, int num, int bubbles);
// A tree of `packages` packages of `levels` levels, keys "<tag>.p.l", names "<tag>P<p>".
std::shared_ptr<Data::Root> MakeTree(const std::string& tag, int packages, int levels, int bubbles = 3);
// A tree of random content touching every field, seeded.
std::shared_ptr<Data::Root> RandomTree(uint32_t seed, int packages, int levels, int bubbles);

// Repository paths.
std::string SourceDir();
std::string BuildResources();  // the build tree's generated resource folder

class DataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `tree` as the resource Data.Root.<set>.bin of this test's resource folder.
    void WriteSet(const std::string& set, const Data::Root& tree);
    void WriteResource(const std::string& name, const std::vector<uint8_t>& bytes);

    std::filesystem::path dir_;  // this test's own temporary folder; resources under dir_/res
};

}  // namespace plk_test
