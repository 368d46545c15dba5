#pragma once
// The binary form of the level data: Protocol Buffers messages (package Data, see
// resources/schema/level_data.proto), read and written by one routine per class.
//
// Reading merges into the object given: scalars and strings replace, the single embedded
// messages (root userdata, level boardCondition) merge into the object already held, repeated
// fields append, repeated int32 accept packed and unpacked runs, unknown fields are skipped.
// A wrong wire type, a truncated value or a length past the end of its body fails the whole
// read; the caller then keeps nothing of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/Root.h"

namespace google::protobuf::io {
class CodedInputStream;
class CodedOutputStream;
}  // namespace google::protobuf::io

namespace Data {

class BinaryReader {
public:
    // A whole resource: one Data.Root message. Null on any decoding error (text in `error`).
    static std::shared_ptr<Root> DecodeRoot(std::span<const uint8_t> bytes, std::string* error = nullptr);

    // One message body of any of the ten classes, read into `object` (merging as above).
    template <class T>
    static bool Decode(std::span<const uint8_t> bytes, T& object, std::string* error = nullptr);

    // The per-class readers over a stream positioned at the start of a body; each reads up to
    // the stream's current limit. On failure `error` names the class, field and byte offset.
    explicit BinaryReader(google::protobuf::io::CodedInputStream& in) : in_(in) {}
    bool ReadBody(Root& o);
    bool ReadBody(UserData& o);
    bool ReadBody(Package& o);
    bool ReadBody(Level& o);
    bool ReadBody(BoardCondition& o);
    bool ReadBody(Bubble& o);
    bool ReadBody(WeekendQuests& o);
    bool ReadBody(WeekendQuest& o);
    bool ReadBody(CollectBlock& o);
    bool ReadBody(RewardItem& o);
    const std::string& error() const { return error_; }

private:
    bool Int32(int32_t& out, const char* cls, int field);
    bool String(std::optional<std::string>& out, const char* cls, int field);
    template <class T>
    bool Embedded(T& object, const char* cls, int field);
    template <class T>
    bool Repeated(std::optional<std::vector<std::shared_ptr<T>>>& array, uint32_t tag, const char* cls, int field);
    bool RepeatedInt32(std::optional<std::vector<int32_t>>& array, uint32_t tag, const char* cls, int field);
    bool End(const char* cls);
    bool Other(uint32_t tag, const char* cls, std::span<const int> known);
    bool Fail(const char* cls, int field, const char* what);
    Bubble& NextRunBubble(size_t& runBegin);

    google::protobuf::io::CodedInputStream& in_;
    std::string error_;
    // The block the bubble runs are copied into (see Repeated<Bubble>).
    static constexpr size_t kBubbleChunk = 4096;
    std::shared_ptr<Bubble[]> chunk_;
    size_t chunkUsed_ = 0;
    size_t chunkSize_ = 0;
};

class BinaryWriter {
public:
    // The message of any of the ten classes. Without `withZeros`, int32 scalars that are 0 are
    // left out (the shipped resources); with it they are written too (the container's save).
    // Null strings, null messages, null arrays and null array elements are never written.
    template <class T>
    static std::string Encode(const T& object, bool withZeros = false);
    template <class T>
    static size_t Size(const T& object, bool withZeros = false);
    template <class T>
    static void Write(google::protobuf::io::CodedOutputStream& out, const T& object, bool withZeros = false);
};

}  // namespace Data
