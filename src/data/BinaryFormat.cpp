/*
 * Reads and writes the Data classes in the protobuf wire format without generated message classes.
 * Reading goes from Decode into one ReadBody per class, which dispatches on the tag and hands
 * nested objects to Embedded or Repeated; these return to ReadBody under a narrower stream limit.
 * The first failure is kept as text and passed up as false. Bubbles have short cuts that read from
 * the stream's buffer and place them in chunks shared between arrays. Writing runs one Body per
 * class over a Counter for sizes or an Emitter for bytes, so both have to treat fields alike.
 */
#include "data/BinaryFormat.h"

#include <algorithm>
#include <array>
#include <climits>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

namespace Data {
namespace {

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;
using WFL = google::protobuf::internal::WireFormatLite;

// The two wire types used by the known fields: a varint, and a length followed by that many bytes.
constexpr uint32_t kVarint = 0;
constexpr uint32_t kLen = 2;

// The key in front of a field. Tag(2, kLen) is 2 * 8 + 2 = 18, one byte on the wire; Tag(100,
// kLen) is 802 and takes two.
constexpr uint32_t Tag(uint32_t field, uint32_t wire) { return (field << 3) | wire; }

// Field numbers each ReadBody knows. Other uses them to tell a known field with the wrong wire
// type, which is an error, from an unknown field, which is skipped. A new field needs its number
// here, a case in ReadBody and a line in Body.
constexpr std::array<int, 3> kRootFields{1, 2, 3};
constexpr std::array<int, 1> kUserDataFields{100};
constexpr std::array<int, 4> kPackageFields{1, 2, 50, 100};
constexpr std::array<int, 7> kLevelFields{1, 2, 3, 4, 98, 99, 100};
constexpr std::array<int, 4> kBoardConditionFields{1, 2, 3, 4};
constexpr std::array<int, 4> kBubbleFields{1, 2, 3, 4};
constexpr std::array<int, 4> kWeekendQuestsFields{1, 2, 3, 4};
constexpr std::array<int, 3> kWeekendQuestFields{1, 2, 3};
constexpr std::array<int, 2> kCollectBlockFields{1, 2};
constexpr std::array<int, 2> kRewardItemFields{1, 2};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

bool BinaryReader::Fail(const char* cls, int field, const char* what) {
    // Only the first failure is worded, at the place where it happened; callers passing false
    // upwards do not overwrite it. The result is false so that a caller can return it directly. A
    // text reads like "Data.Level field 1: truncated varint at byte 12".
    if (error_.empty()) {
        error_ = std::string(cls);
        if (field > 0) error_ += " field " + std::to_string(field);
        error_ += ": ";
        error_ += what;
        error_ += " at byte " + std::to_string(in_.CurrentPosition());
    }
    return false;
}

bool BinaryReader::End(const char* cls) {
    // ReadTag answers 0 both at the end of the body and for a literal zero tag or a cut-off
    // tag; only the first is a proper end.
    if (in_.ConsumedEntireMessage()) return true;
    return Fail(cls, 0, "invalid or truncated field tag");
}

bool BinaryReader::Other(uint32_t tag, const char* cls, std::span<const int> known) {
    const int field = static_cast<int>(WFL::GetTagFieldNumber(tag));
    for (int k : known) {
        if (k == field) return Fail(cls, field, "wrong wire type");
    }
    // Tags 1 to 7 get here: their wire type bits are set but the field number is 0. Tag 0 itself
    // goes to End.
    if (field == 0) return Fail(cls, 0, "field number 0");
    // Skipping unknown fields lets data with additional fields still load; their content is not
    // kept and is missing when the object is written again.
    if (!WFL::SkipField(&in_, tag)) return Fail(cls, field, "unknown field cannot be skipped");
    return true;
}

bool BinaryReader::Int32(int32_t& out, const char* cls, int field) {
    uint32_t v;
    if (!in_.ReadVarint32(&v)) return Fail(cls, field, "truncated varint");
    // The stream drops the bits above 32, so a negative number written as a ten-byte varint comes
    // back whole: -1 arrives as 0xFFFFFFFF and is cast to -1.
    out = static_cast<int32_t>(v);
    return true;
}

bool BinaryReader::String(std::optional<std::string>& out, const char* cls, int field) {
    int length;
    if (!in_.ReadVarintSizeAsInt(&length)) return Fail(cls, field, "truncated length");
    // Checked before reading, so a damaged length is refused before any string of that size is
    // made.
    if (length < 0 || length > in_.BytesUntilLimit()) return Fail(cls, field, "length past the end of the body");
    // A field of length 0 gives a present, empty string, while an absent field stays without a
    // value. A field that occurs twice keeps the last text.
    if (!out) out.emplace();
    if (!in_.ReadString(&*out, length)) return Fail(cls, field, "truncated string");
    return true;
}

template <class T>
bool BinaryReader::Embedded(T& object, const char* cls, int field) {
    int length;
    if (!in_.ReadVarintSizeAsInt(&length)) return Fail(cls, field, "truncated length");
    if (length < 0 || length > in_.BytesUntilLimit()) return Fail(cls, field, "length past the end of the body");
    // Within the limit ReadBody sees the end of this body as the end of its input. The former
    // limit must come back on failure too, hence the stored result.
    const CodedInputStream::Limit limit = in_.PushLimit(length);
    // Reads into the object as it stands: fields missing from the body keep their values, so a
    // second occurrence of a single message merges into the first.
    const bool ok = ReadBody(object);
    in_.PopLimit(limit);
    return ok;
}

template <class T>
bool BinaryReader::Repeated(std::optional<std::vector<std::shared_ptr<T>>>& array, uint32_t tag, const char* cls,
                            int field) {
    if (!array) array.emplace();
    // This occurrence and every directly following one of the same field form one run.
    do {
        auto element = std::make_shared<T>();
        if (!Embedded(*element, cls, field)) return false;
        // ExpectTag consumes the tag only on a match. Otherwise the run ends and ReadBody reads
        // the next tag; a later run of the same field is appended to the same array.
        array->push_back(std::move(element));
    } while (in_.ExpectTag(tag));
    return true;
}

namespace {

// One varint of at most five bytes, as the stream's ReadVarint32 reads it (the bits past 32
// dropped). False, with nothing consumed, for anything longer or cut off: the caller then takes
// the stream's own path.
inline bool ShortVarint(const uint8_t*& p, const uint8_t* end, uint32_t& out) {
    uint32_t v = 0;
    // Seven bits a byte, lowest first, at shifts 0 to 28. The bytes AC 02 give 0x2C + (2 << 7) =
    // 44 + 256 = 300.
    for (int shift = 0; shift < 35; shift += 7) {
        if (p + shift / 7 >= end) return false;
        const uint8_t b = p[shift / 7];
        v |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (b < 0x80) {
            p += shift / 7 + 1;
            out = v;
            return true;
        }
    }
    return false;
}

// A bubble body of the usual shape (fields 1 to 4 as one-byte tags and short varints, in any
// order and number) read straight from memory. False when the body holds anything else; the
// caller then reads it with the general routine, which also words any error.
inline bool PlainBubble(const uint8_t* p, const uint8_t* end, Bubble& o) {
    // Works on a copy, so that after a false result the general routine starts from the untouched
    // object. A field that occurs twice keeps its last value.
    Bubble b = o;
    while (p < end) {
        const uint8_t tag = *p++;
        uint32_t v;
        if (!ShortVarint(p, end, v)) return false;
        switch (tag) {
            case Tag(1, kVarint): b.x = static_cast<int32_t>(v); break;
            case Tag(2, kVarint): b.y = static_cast<int32_t>(v); break;
            case Tag(3, kVarint): b.c = static_cast<int32_t>(v); break;
            case Tag(4, kVarint): b.t = static_cast<int32_t>(v); break;
            // Also catches a tag of two or more bytes, whose first byte is 0x80 or above and
            // matches no case.
            default: return false;
        }
    }
    o = b;
    return true;
}

// The commonest body of all: up to four fields, each a one-byte tag and a one-byte value. It
// is read without a branch per field, which the mixed shapes of a board would mispredict;
// `p` must have eight readable bytes even when the body is shorter. False for anything else.
inline bool SmallBubble(const uint8_t* p, size_t length, Bubble& o) {
    // Pairs of one tag byte and one value byte: an odd length cannot be made of these, and more
    // than 8 bytes would be more than four pairs.
    if (length > 8 || (length & 1) != 0) return false;
    int32_t f[5] = {o.x, o.y, o.c, o.t, 0};  // the last slot takes the pairs past the body
    uint32_t bad = 0;
    // Goes through all four pairs whatever the length. The body 08 05 10 03 has two live pairs:
    // slot (8 >> 3) - 1 = 0 takes x = 5 and slot (16 >> 3) - 1 = 1 takes y = 3. The remaining two
    // pairs are bytes after the body and end up in f[4].
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t tag = p[2 * k];
        const uint32_t v = p[2 * k + 1];
        // A tag below 8 wraps round to a huge number, which the test against 4 refuses.
        const uint32_t slot = (tag >> 3) - 1;  // fields 1-4 at 0-3
        const uint32_t good = static_cast<uint32_t>((tag & 7) == 0) & static_cast<uint32_t>(slot < 4) &
                              static_cast<uint32_t>(v < 0x80);
        // Pairs past the body must not count as bad, since their bytes belong to whatever follows.
        const uint32_t live = static_cast<uint32_t>(2 * k < length);
        bad |= live & (good ^ 1);
        f[(live & good) != 0 ? slot : 4] = static_cast<int32_t>(v);
    }
    // Tested once after the loop, before anything is stored, so a refused body leaves the object
    // as it was.
    if (bad != 0) return false;
    o.x = f[0];
    o.y = f[1];
    o.c = f[2];
    o.t = f[3];
    return true;
}

}  // namespace

// A bubble's body is a handful of bytes; setting up a stream limit for each costs more than
// reading it. When the whole body lies in the stream's buffer it is read in place.
template <>
bool BinaryReader::Embedded(Bubble& object, const char* cls, int field) {
    int length;
    if (!in_.ReadVarintSizeAsInt(&length)) return Fail(cls, field, "truncated length");
    if (length < 0 || length > in_.BytesUntilLimit()) return Fail(cls, field, "length past the end of the body");
    const void* data = nullptr;
    int size = 0;
    // Gives the unread part of the stream's buffer within the current limit without moving the
    // stream, hence the Skip after a successful read.
    in_.GetDirectBufferPointerInline(&data, &size);
    if (data && size >= length) {
        const auto* p = static_cast<const uint8_t*>(data);
        if (PlainBubble(p, p + length, object)) return in_.Skip(length);
    }
    // Reached when the body is split between buffers or is not plain, for example with an unknown
    // field or a negative number in ten bytes. The stream still stands at the first byte of the
    // body.
    const CodedInputStream::Limit limit = in_.PushLimit(length);
    const bool ok = ReadBody(object);
    in_.PopLimit(limit);
    return ok;
}

// Bubbles are by far the most numerous objects of a data set. A run of them is read straight
// from the stream's buffer while its elements have the usual shape (a one-byte length and a
// plain body), the rest element by element, into the reader's current chunk, each element an
// aliasing handle into it. Several levels share a chunk, so a tree holds a few dozen blocks
// instead of one a level. The elements are still distinct objects; a handle kept anywhere keeps
// its chunk (kBubbleChunk bubbles, or one larger run) alive.
Bubble& BinaryReader::NextRunBubble(size_t& runBegin) {
    // A run has to lie in one piece, because its handles are made from a start and a count once it
    // is complete. If the chunk is full after 10 bubbles of a run, those 10 are copied to slots 0
    // to 9 of the new chunk, runBegin becomes 0 and the next bubble takes slot 10.
    if (chunkUsed_ == chunkSize_) {
        // The run so far moves to a fresh chunk; the old one keeps only earlier runs.
        const size_t n = chunkUsed_ - runBegin;
        // Twice the run leaves room for as many again, so a very long run is copied only now and
        // then.
        const size_t size = std::max(kBubbleChunk, 2 * n);
        std::shared_ptr<Bubble[]> next = std::make_shared<Bubble[]>(size);
        if (n > 0) std::copy(chunk_.get() + runBegin, chunk_.get() + chunkUsed_, next.get());
        chunk_ = std::move(next);
        chunkSize_ = size;
        chunkUsed_ = n;
        runBegin = 0;
    }
    // The reference holds until the next call, which may replace the chunk.
    return chunk_[chunkUsed_++];
}

// A specialisation has to be declared before the first use that would instantiate the general
// template, here in ReadBody(Level&).
template <>
bool BinaryReader::Repeated(std::optional<std::vector<std::shared_ptr<Bubble>>>& array, uint32_t tag,
                            const char* cls, int field) {
    // A run starts at the first free slot. Slots taken by a run that failed are not given back,
    // and the next run starts behind them.
    size_t runBegin = chunkUsed_;
    bool more = true;  // positioned at the length of an element still to read
    const void* data = nullptr;
    int size = 0;
    in_.GetDirectBufferPointerInline(&data, &size);
    // The loop compares the tag as a single byte, so a tag of two bytes goes the slow way.
    if (data && size > 0 && tag < 0x80) {
        const auto* const begin = static_cast<const uint8_t*>(data);
        const uint8_t* const end = begin + size;
        const uint8_t* p = begin;
        // How far the stream may be moved. It points either at the length of an element still to
        // read or behind the last element of the run, which is what `more` tells apart.
        const uint8_t* consumed = begin;
        while (p < end) {
            const uint8_t length = *p;
            // Leaves to the slow path a length of more than one byte and a body that is not wholly
            // in the buffer. The length byte and body need 1 + length bytes, so length must be
            // less than end - p.
            if (length >= 0x80 || length >= end - p) break;
            Bubble b;
            // SmallBubble looks at eight bytes whatever the length, so near the buffer's end only
            // PlainBubble may be used. A refusal by SmallBubble leaves b at its defaults for the
            // second try.
            const bool plain = end - (p + 1) >= 8 ? SmallBubble(p + 1, length, b) || PlainBubble(p + 1, p + 1 + length, b)
                                                  : PlainBubble(p + 1, p + 1 + length, b);
            if (!plain) break;
            NextRunBubble(runBegin) = b;
            p += 1 + length;
            consumed = p;
            // With tag 0x12, the bytes 04 08 05 10 03 12 02 08 07 18 give a bubble with x = 5, y =
            // 3 and one with x = 7. The 18 is not the tag, so the run ends and the stream is moved
            // by 9 bytes.
            if (p == end || *p != tag) {
                // At the buffer's end it is not known whether the run goes on. If it does,
                // ReadBody meets the tag and calls here again, and the bubbles are appended.
                more = false;
                break;
            }
            // Steps over the tag, so a break in the next round leaves the stream at a length,
            // where the slow path starts.
            consumed = ++p;
        }
        if (consumed != begin && !in_.Skip(static_cast<int>(consumed - begin))) {
            return Fail(cls, field, "truncated message");
        }
    }
    if (more) {
        do {
            Bubble& b = NextRunBubble(runBegin);
            // Embedded keeps the values of fields the body does not hold, so the slot has to start
            // from the defaults.
            b = Bubble{};
            if (!Embedded(b, cls, field)) return false;
        } while (in_.ExpectTag(tag));
    }
    // The array is touched only after the whole run was read; a failure above leaves it as it was.
    if (!array) array.emplace();
    const size_t n = chunkUsed_ - runBegin;
    Bubble* const first = chunk_.get() + runBegin;
    array->reserve(array->size() + n);
    // Made only now, since NextRunBubble may have moved the run before. Each handle points at its
    // own bubble but shares ownership of the whole chunk.
    for (size_t i = 0; i < n; ++i) array->emplace_back(chunk_, first + i);
    return true;
}

namespace {

// A rule's arrays are a handful of values: gathered on the stack and appended at once, the
// array is allocated once at its final size instead of growing value by value.
class IntRun {
public:
    explicit IntRun(std::vector<int32_t>& array) : array_(array) {}
    // Appends the remainder on every way out of the caller, so values read before an error reach
    // the array too. The array has to outlive this object, and a copy would append its values
    // twice.
    ~IntRun() { Flush(); }
    IntRun(const IntRun&) = delete;
    IntRun& operator=(const IntRun&) = delete;
    void Add(int32_t v) {
        // With 18 values the 17th Add first writes out 16, and the destructor appends the last 2.
        if (n_ == kSize) Flush();
        buffer_[n_++] = v;
    }

private:
    void Flush() {
        array_.insert(array_.end(), buffer_, buffer_ + n_);
        n_ = 0;
    }
    static constexpr size_t kSize = 16;
    std::vector<int32_t>& array_;
    int32_t buffer_[kSize];
    size_t n_ = 0;
};

}  // namespace

bool BinaryReader::RepeatedInt32(std::optional<std::vector<int32_t>>& array, uint32_t tag, const char* cls,
                                 int field) {
    if (!array) array.emplace();
    IntRun run(*array);
    // Both encodings of a repeated number are accepted. The values 1, 2, 3 of field 1 can come
    // packed as 0A 03 01 02 03 or one by one as 08 01 08 02 08 03.
    if ((tag & 7) == kLen) {
        int length;
        if (!in_.ReadVarintSizeAsInt(&length)) return Fail(cls, field, "truncated length");
        if (length < 0 || length > in_.BytesUntilLimit()) return Fail(cls, field, "length past the end of the body");
        const CodedInputStream::Limit limit = in_.PushLimit(length);
        // A packed run of length 0 adds nothing but still leaves an array that is present and
        // empty.
        while (in_.BytesUntilLimit() > 0) {
            uint32_t v;
            if (!in_.ReadVarint32(&v)) {
                // The outer limit has to be restored on this way out as well.
                in_.PopLimit(limit);
                return Fail(cls, field, "truncated varint in packed run");
            }
            run.Add(static_cast<int32_t>(v));
        }
        in_.PopLimit(limit);
        return true;
    }
    // The first tag was consumed by ReadBody, so each round starts at a value.
    do {
        uint32_t v;
        if (!in_.ReadVarint32(&v)) return Fail(cls, field, "truncated varint");
        run.Add(static_cast<int32_t>(v));
    } while (in_.ExpectTag(tag));
    return true;
}

// The pattern of all ReadBody routines: take tags until 0, which End accepts only at the body's
// proper end, and give whatever matches no case to Other. Fields may come in any order. On failure
// the object keeps what was read up to then.
bool BinaryReader::ReadBody(Root& o) {
    static constexpr const char* cls = "Data.Root";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kLen):
                // Created only when missing, so a second userdata field merges into the first.
                if (!o.userdata) o.userdata = std::make_shared<UserData>();
                if (!Embedded(*o.userdata, cls, 1)) return false;
                break;
            case Tag(2, kLen):
                if (!Repeated(o.packages, tag, cls, 2)) return false;
                break;
            case Tag(3, kLen):
                if (!Repeated(o.weekendQuests, tag, cls, 3)) return false;
                break;
            default:
                if (!Other(tag, cls, kRootFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(UserData& o) {
    static constexpr const char* cls = "Data.UserData";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            // The tag is 802, a two-byte varint. ReadTagNoLastTag returns it decoded, so large
            // field numbers need no special care.
            case Tag(100, kLen):
                if (!String(o.key, cls, 100)) return false;
                break;
            default:
                if (!Other(tag, cls, kUserDataFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(Package& o) {
    static constexpr const char* cls = "Data.Package";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kLen):
                if (!String(o.name, cls, 1)) return false;
                break;
            case Tag(2, kVarint):
                // Stored as read and not compared with the number of levels in field 50.
                if (!Int32(o.levelCount, cls, 2)) return false;
                break;
            case Tag(50, kLen):
                if (!Repeated(o.levels, tag, cls, 50)) return false;
                break;
            case Tag(100, kLen):
                if (!String(o.key, cls, 100)) return false;
                break;
            default:
                if (!Other(tag, cls, kPackageFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(Level& o) {
    static constexpr const char* cls = "Data.Level";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kVarint):
                if (!Int32(o.num, cls, 1)) return false;
                break;
            case Tag(2, kLen):
                // Picks the Bubble specialisation; its tag is 18, below 0x80, so the run can be
                // read from the buffer.
                if (!Repeated(o.bubbles, tag, cls, 2)) return false;
                break;
            case Tag(3, kLen):
                // When the field occurs again, moveCount is replaced if present, while the number
                // arrays grow by the new values.
                if (!o.boardCondition) o.boardCondition = std::make_shared<BoardCondition>();
                if (!Embedded(*o.boardCondition, cls, 3)) return false;
                break;
            case Tag(4, kVarint):
                if (!Int32(o.d, cls, 4)) return false;
                break;
            case Tag(98, kLen):
                if (!String(o.author, cls, 98)) return false;
                break;
            case Tag(99, kVarint):
                if (!Int32(o.index, cls, 99)) return false;
                break;
            case Tag(100, kLen):
                if (!String(o.key, cls, 100)) return false;
                break;
            default:
                if (!Other(tag, cls, kLevelFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(BoardCondition& o) {
    static constexpr const char* cls = "Data.BoardCondition";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            // Each array has a case for both wire types, and the tag passed on tells RepeatedInt32
            // which it is. moveCount below is a single number, so field 4 with a length is
            // reported as a wrong wire type.
            case Tag(1, kVarint):
            case Tag(1, kLen):
                if (!RepeatedInt32(o.color, tag, cls, 1)) return false;
                break;
            case Tag(2, kVarint):
            case Tag(2, kLen):
                if (!RepeatedInt32(o.startColor, tag, cls, 2)) return false;
                break;
            case Tag(3, kVarint):
            case Tag(3, kLen):
                if (!RepeatedInt32(o.starScore, tag, cls, 3)) return false;
                break;
            case Tag(4, kVarint):
                if (!Int32(o.moveCount, cls, 4)) return false;
                break;
            default:
                if (!Other(tag, cls, kBoardConditionFields)) return false;
        }
    }
}

// The general way for bubbles the short cuts refuse. It must give the same result as PlainBubble
// for a plain body, so a new field has to be considered in both, and in SmallBubble.
bool BinaryReader::ReadBody(Bubble& o) {
    static constexpr const char* cls = "Data.Bubble";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kVarint):
                if (!Int32(o.x, cls, 1)) return false;
                break;
            case Tag(2, kVarint):
                if (!Int32(o.y, cls, 2)) return false;
                break;
            case Tag(3, kVarint):
                if (!Int32(o.c, cls, 3)) return false;
                break;
            case Tag(4, kVarint):
                if (!Int32(o.t, cls, 4)) return false;
                break;
            default:
                if (!Other(tag, cls, kBubbleFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(WeekendQuests& o) {
    static constexpr const char* cls = "Data.WeekendQuests";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kVarint):
                if (!Int32(o.index, cls, 1)) return false;
                break;
            case Tag(2, kLen):
                if (!String(o.name, cls, 2)) return false;
                break;
            case Tag(3, kLen):
                // These elements take the general Repeated, with an allocation of their own for
                // each, unlike bubbles.
                if (!Repeated(o.collectBlocks, tag, cls, 3)) return false;
                break;
            case Tag(4, kLen):
                if (!Repeated(o.quests, tag, cls, 4)) return false;
                break;
            default:
                if (!Other(tag, cls, kWeekendQuestsFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(WeekendQuest& o) {
    static constexpr const char* cls = "Data.WeekendQuest";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kVarint):
                if (!Int32(o.index, cls, 1)) return false;
                break;
            case Tag(2, kVarint):
                if (!Int32(o.quantity, cls, 2)) return false;
                break;
            case Tag(3, kLen):
                // Reward items are nested one level deeper, under the limit of this quest, so a
                // damaged length cannot reach into the next quest.
                if (!Repeated(o.rewardItems, tag, cls, 3)) return false;
                break;
            default:
                if (!Other(tag, cls, kWeekendQuestFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(CollectBlock& o) {
    static constexpr const char* cls = "Data.CollectBlock";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kVarint):
                if (!Int32(o.blockNumber, cls, 1)) return false;
                break;
            case Tag(2, kVarint):
                if (!Int32(o.color, cls, 2)) return false;
                break;
            default:
                if (!Other(tag, cls, kCollectBlockFields)) return false;
        }
    }
}

bool BinaryReader::ReadBody(RewardItem& o) {
    static constexpr const char* cls = "Data.RewardItem";
    for (;;) {
        const uint32_t tag = in_.ReadTagNoLastTag();
        switch (tag) {
            case 0:
                return End(cls);
            case Tag(1, kVarint):
                if (!Int32(o.count, cls, 1)) return false;
                break;
            // The id is text and the count a varint, so the two wire types differ; the same number
            // with the other type is refused by Other.
            case Tag(2, kLen):
                if (!String(o.id, cls, 2)) return false;
                break;
            default:
                if (!Other(tag, cls, kRewardItemFields)) return false;
        }
    }
}

template <class T>
bool BinaryReader::Decode(std::span<const uint8_t> bytes, T& object, std::string* error) {
    // The stream takes its size as an int, so a larger input must be refused before the cast.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        if (error) *error = "input larger than 2 GiB";
        return false;
    }
    CodedInputStream in(bytes.data(), static_cast<int>(bytes.size()));
    // An explicit limit for the outermost body, so every length can be checked against the
    // bytes that are really left.
    in.PushLimit(static_cast<int>(bytes.size()));
    BinaryReader reader(in);
    // The object is not cleared first: an empty input succeeds and leaves it unchanged, and a
    // failed read leaves it partly filled.
    const bool ok = reader.ReadBody(object);
    if (!ok && error) *error = reader.error();
    return ok;
}

std::shared_ptr<Root> BinaryReader::DecodeRoot(std::span<const uint8_t> bytes, std::string* error) {
    auto root = std::make_shared<Root>();
    // A partly read root is dropped here, so callers get either a complete tree or null.
    if (!Decode(bytes, *root, error)) return nullptr;
    return root;
}

// ---------------------------------------------------------------------------------------------
// Writing: one body routine per class, run over a sink that either counts or emits.

namespace {

// Adds up the bytes Emitter would write for the same calls. Every rule about leaving something out
// must be the same in both, or the length prefixes and the buffer size no longer fit the bytes.
struct Counter {
    bool zeros;
    size_t size = 0;

    void Int32(int field, int32_t v) {
        // Without `zeros` a number equal to 0 is left out, and a reader starting from a 0 default
        // gets the same value back.
        if (v == 0 && !zeros) return;
        // A negative number takes ten bytes, so field 1 with -1 counts 1 + 10 = 11.
        size += WFL::TagSize(field, WFL::TYPE_INT32) + WFL::Int32Size(v);
    }
    void Ints(int field, const std::optional<std::vector<int32_t>>& a) {
        if (!a) return;
        // Zeros inside an array are counted even without `zeros`, since leaving one out would
        // shift the values after it. Each value has its own tag, the unpacked form.
        for (int32_t v : *a) size += WFL::TagSize(field, WFL::TYPE_INT32) + WFL::Int32Size(v);
    }
    void String(int field, const std::optional<std::string>& s) {
        // An empty string is still written, as a tag and a length of 0, so it stays distinct from
        // an absent one.
        if (!s) return;
        size += WFL::TagSize(field, WFL::TYPE_STRING) + WFL::LengthDelimitedSize(s->size());
    }
    template <class M>
    void Message(int field, const M* m);
    template <class M>
    void Messages(int field, const std::optional<std::vector<std::shared_ptr<M>>>& a) {
        if (!a) return;
        // Null elements are passed over by Message, so later elements move up when read back. An
        // empty array writes nothing and is read back as absent.
        for (const auto& m : *a) Message(field, m.get());
    }
};

// The writing counterpart of Counter, with the same members so that Body can run over either.
struct Emitter {
    CodedOutputStream& out;
    bool zeros;

    void Int32(int field, int32_t v) {
        if (v == 0 && !zeros) return;
        WFL::WriteInt32(field, v, &out);
    }
    void Ints(int field, const std::optional<std::vector<int32_t>>& a) {
        if (!a) return;
        for (int32_t v : *a) WFL::WriteInt32(field, v, &out);
    }
    void String(int field, const std::optional<std::string>& s) {
        if (!s) return;
        WFL::WriteTag(field, WFL::WIRETYPE_LENGTH_DELIMITED, &out);
        out.WriteVarint32(static_cast<uint32_t>(s->size()));
        out.WriteRaw(s->data(), static_cast<int>(s->size()));
    }
    template <class M>
    void Message(int field, const M* m);
    template <class M>
    void Messages(int field, const std::optional<std::vector<std::shared_ptr<M>>>& a) {
        if (!a) return;
        for (const auto& m : *a) Message(field, m.get());
    }
};

// Fields in ascending number.
template <class S>
void Body(S& s, const Root& o) {
    // Field numbers and kinds have to agree with the cases in ReadBody for the same class;
    // otherwise the reader refuses the field or skips it as unknown.
    s.Message(1, o.userdata.get());
    s.Messages(2, o.packages);
    s.Messages(3, o.weekendQuests);
}
template <class S>
void Body(S& s, const UserData& o) {
    s.String(100, o.key);
}
template <class S>
void Body(S& s, const Package& o) {
    s.String(1, o.name);
    s.Int32(2, o.levelCount);
    s.Messages(50, o.levels);
    s.String(100, o.key);
}
template <class S>
void Body(S& s, const Level& o) {
    s.Int32(1, o.num);
    s.Messages(2, o.bubbles);
    s.Message(3, o.boardCondition.get());
    s.Int32(4, o.d);
    s.String(98, o.author);
    s.Int32(99, o.index);
    s.String(100, o.key);
}
template <class S>
void Body(S& s, const BoardCondition& o) {
    // Written value by value, each with a varint tag, which the unpacked branch of RepeatedInt32
    // reads back.
    s.Ints(1, o.color);
    s.Ints(2, o.startColor);
    s.Ints(3, o.starScore);
    s.Int32(4, o.moveCount);
}
template <class S>
void Body(S& s, const Bubble& o) {
    s.Int32(1, o.x);
    s.Int32(2, o.y);
    s.Int32(3, o.c);
    s.Int32(4, o.t);
}
template <class S>
void Body(S& s, const WeekendQuests& o) {
    s.Int32(1, o.index);
    s.String(2, o.name);
    s.Messages(3, o.collectBlocks);
    s.Messages(4, o.quests);
}
template <class S>
void Body(S& s, const WeekendQuest& o) {
    s.Int32(1, o.index);
    s.Int32(2, o.quantity);
    s.Messages(3, o.rewardItems);
}
template <class S>
void Body(S& s, const CollectBlock& o) {
    s.Int32(1, o.blockNumber);
    s.Int32(2, o.color);
}
template <class S>
void Body(S& s, const RewardItem& o) {
    s.Int32(1, o.count);
    s.String(2, o.id);
}

template <class M>
void Counter::Message(int field, const M* m) {
    if (!m) return;
    // The nested body is counted separately because the size of its length prefix depends on it.
    // As field 2, a bubble with x = 5, y = 3 and zeros left out has a body of 4 bytes and counts 1
    // + 1 + 4 = 6.
    Counter inner{zeros};
    Body(inner, *m);
    size += WFL::TagSize(field, WFL::TYPE_MESSAGE) + WFL::LengthDelimitedSize(inner.size);
}

template <class M>
void Emitter::Message(int field, const M* m) {
    if (!m) return;
    // The length stands before the body, so the body is counted first and then written. This
    // repeats at every nesting level: a bubble below a Root is counted again for its package, its
    // level and itself.
    Counter inner{zeros};
    Body(inner, *m);
    WFL::WriteTag(field, WFL::WIRETYPE_LENGTH_DELIMITED, &out);
    out.WriteVarint32(static_cast<uint32_t>(inner.size));
    // Runs over the same Emitter, so the nested body goes directly to the output without a buffer
    // between.
    Body(*this, *m);
}

}  // namespace

template <class T>
size_t BinaryWriter::Size(const T& object, bool withZeros) {
    Counter c{withZeros};
    Body(c, object);
    return c.size;
}

template <class T>
void BinaryWriter::Write(CodedOutputStream& out, const T& object, bool withZeros) {
    Emitter e{out, withZeros};
    Body(e, object);
}

template <class T>
std::string BinaryWriter::Encode(const T& object, bool withZeros) {
    // Sized exactly beforehand, so Size and Write must get the same object and the same withZeros;
    // the array stream cannot grow.
    std::string bytes(Size(object, withZeros), '\0');
    google::protobuf::io::ArrayOutputStream array(bytes.data(), static_cast<int>(bytes.size()));
    CodedOutputStream out(&array);
    Write(out, object, withZeros);
    return bytes;
}

// The template bodies are in this source file, so other files can link only to the types
// instantiated here. A further class to be decoded or encoded by itself needs its own line below.
#define PLK_DATA_INSTANTIATE(T)                                                                       \
    template bool BinaryReader::Decode<T>(std::span<const uint8_t>, T&, std::string*);                \
    template std::string BinaryWriter::Encode<T>(const T&, bool);                                     \
    template size_t BinaryWriter::Size<T>(const T&, bool);                                            \
    template void BinaryWriter::Write<T>(CodedOutputStream&, const T&, bool);
PLK_DATA_INSTANTIATE(Root)
PLK_DATA_INSTANTIATE(UserData)
PLK_DATA_INSTANTIATE(Package)
PLK_DATA_INSTANTIATE(Level)
PLK_DATA_INSTANTIATE(BoardCondition)
PLK_DATA_INSTANTIATE(Bubble)
PLK_DATA_INSTANTIATE(WeekendQuests)
PLK_DATA_INSTANTIATE(WeekendQuest)
PLK_DATA_INSTANTIATE(CollectBlock)
PLK_DATA_INSTANTIATE(RewardItem)
#undef PLK_DATA_INSTANTIATE

}  // namespace Data
