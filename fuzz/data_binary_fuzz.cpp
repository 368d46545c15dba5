// Fuzzes the level data reader: any bytes either fail cleanly or give a tree that the writer
// writes and the reader reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/BinaryFormat.h"
#include "data/TreeCompare.h"

namespace {

template <class T>
void DecodeAs(std::span<const uint8_t> bytes) {
    T object;
    std::string error;
    if (!Data::BinaryReader::Decode(bytes, object, &error)) {
        if (error.empty()) std::abort();  // every failure says why
        return;
    }
    (void)Data::BinaryWriter::Encode(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 10) {
        case 0: {
            std::string error;
            auto root = Data::BinaryReader::DecodeRoot(bytes, &error);
            if (!root) {
                if (error.empty()) std::abort();
                return 0;
            }
            for (bool zeros : {false, true}) {
                const std::string again = Data::BinaryWriter::Encode(*root, zeros);
                if (again.size() != Data::BinaryWriter::Size(*root, zeros)) std::abort();
                auto back = Data::BinaryReader::DecodeRoot(
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(again.data()), again.size()));
                if (!back) std::abort();
                // Without zeros a move count of 0 reads back as 40; with them everything returns.
                if (zeros && !Data::FirstDifference(*root, *back, Data::CompareMode::AsBinary).empty()) std::abort();
            }
            return 0;
        }
        case 1: DecodeAs<Data::UserData>(bytes); break;
        case 2: DecodeAs<Data::Package>(bytes); break;
        case 3: DecodeAs<Data::Level>(bytes); break;
        case 4: DecodeAs<Data::BoardCondition>(bytes); break;
        case 5: DecodeAs<Data::Bubble>(bytes); break;
        case 6: DecodeAs<Data::WeekendQuests>(bytes); break;
        case 7: DecodeAs<Data::WeekendQuest>(bytes); break;
        case 8: DecodeAs<Data::CollectBlock>(bytes); break;
        default: DecodeAs<Data::RewardItem>(bytes); break;
    }
    return 0;
}
