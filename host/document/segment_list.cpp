// The compact form of a path's segments: one block of memory,
//
//   count                  16 bits (a path holds at most kMaxSegments)
//   flags[count]           a byte a segment: in stored, out stored, corner
//   starts[(count-1)/16]   32 bits each, aligned: where the numbers of segments 16, 32 ... begin
//   numbers                doubles, aligned: each segment's anchor, then in and out when stored
//
// A path of four segments, one of them a curve, takes 8 bytes before its numbers.
//
// A direction point is left out when it has the anchor's very bits, so every value reads back
// exactly as it was given (-0 included). The starts let a segment be found in a few steps.
#include "document/document.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

namespace kelvo::doc {

namespace {

constexpr std::size_t kGroup = 16;

using Count = std::uint16_t;
constexpr std::size_t kFlagsAt = sizeof(Count);

std::size_t groupsOf(std::size_t count) { return count == 0 ? 0 : (count - 1) / kGroup; }
// Rounds the end of the flags up to a multiple of 4 so the 32-bit starts are aligned; four
// segments give (2 + 4 + 3) & ~3 = 8.
std::size_t startsAt(std::size_t count) { return (kFlagsAt + count + 3) & ~std::size_t{3}; }
std::size_t valuesAt(std::size_t count) {
    // Rounds the end of the starts up to a multiple of 8 for the doubles; 20 segments give starts
    // at 24, one start, 28, then 32.
    return (startsAt(count) + groupsOf(count) * sizeof(std::uint32_t) + 7) & ~std::size_t{7};
}

// Reads the 16-bit count at the block's head, so held must be a nonzero compact block, not an
// opened vector.
std::size_t countOf(std::uintptr_t held) { return *reinterpret_cast<const Count*>(held); }
const std::uint8_t* flags(std::uintptr_t held) { return reinterpret_cast<const std::uint8_t*>(held + kFlagsAt); }
const std::uint32_t* starts(std::uintptr_t held) { return reinterpret_cast<const std::uint32_t*>(held + startsAt(countOf(held))); }
const double* values(std::uintptr_t held) { return reinterpret_cast<const double*>(held + valuesAt(countOf(held))); }

// Compares bit patterns rather than values, so -0 and +0 count as different and a point is never
// dropped when its sign of zero would be lost.
bool same(Point a, Point b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}
std::uint8_t flagOf(const Segment& s) {
    return static_cast<std::uint8_t>((same(s.in, s.anchor) ? 0 : SegmentList::kIn) |
                                     (same(s.out, s.anchor) ? 0 : SegmentList::kOut) | (s.corner ? SegmentList::kCorner : 0));
}

// Uses the same per-flag stride that encode sized the block with, so a copy takes exactly the
// bytes that were written.
std::size_t blockBytes(std::uintptr_t held) {
    const std::size_t count = countOf(held);
    std::size_t numbers = 0;
    for (const std::uint8_t* flag = flags(held); flag != flags(held) + count; ++flag) numbers += SegmentList::stride(*flag);
    return valuesAt(count) + numbers * sizeof(double);
}

std::uintptr_t encode(const std::vector<Segment>& segments) {
    // The empty list is the null handle 0, which size, begin, end and release all accept.
    if (segments.empty()) return 0;
    const std::size_t count = segments.size();
    // The count must fit the 16-bit head of the block.
    if (count > std::numeric_limits<Count>::max()) throw std::length_error("a path of more than 65535 segments");
    std::size_t numbers = 0;
    for (const Segment& s : segments) numbers += SegmentList::stride(flagOf(s));
    void* memory = std::malloc(valuesAt(count) + numbers * sizeof(double));
    if (memory == nullptr) throw std::bad_alloc();
    const auto held = reinterpret_cast<std::uintptr_t>(memory);
    // Zeroing the header gives the padding between flags, starts and numbers a fixed value before
    // the fields are written over it.
    std::memset(memory, 0, valuesAt(count));  // the padding too
    *reinterpret_cast<Count*>(held) = static_cast<Count>(count);
    auto* flag = reinterpret_cast<std::uint8_t*>(held + kFlagsAt);
    auto* start = reinterpret_cast<std::uint32_t*>(held + startsAt(count));
    double* const first = reinterpret_cast<double*>(held + valuesAt(count));
    double* v = first;
    for (std::size_t i = 0; i < count; ++i) {
        const Segment& s = segments[i];
        // Records, before segment i is written, its offset in doubles from the first number;
        // sixteen straight segments take 2 doubles each, so the start for segment 16 is 32.
        if (i != 0 && i % kGroup == 0) *start++ = static_cast<std::uint32_t>(v - first);
        const std::uint8_t f = flagOf(s);
        flag[i] = f;
        *v++ = s.anchor.x, *v++ = s.anchor.y;
        if (f & SegmentList::kIn) *v++ = s.in.x, *v++ = s.in.y;
        if (f & SegmentList::kOut) *v++ = s.out.x, *v++ = s.out.y;
    }
    return held;
}

// Drops bit 0 from the handle to recover the address of the opened vector.
std::vector<Segment>* editable(std::uintptr_t held) { return reinterpret_cast<std::vector<Segment>*>(held & ~std::uintptr_t{1}); }

}  // namespace

SegmentList::SegmentList(const SegmentList& other) {
    if (other.editing()) {
        // Copying an opened list yields a compact one, not a second opened vector.
        held_ = encode(*editable(other.held_));
    } else if (other.held_ != 0) {
        const std::size_t bytes = blockBytes(other.held_);
        void* memory = std::malloc(bytes);
        if (memory == nullptr) throw std::bad_alloc();
        std::memcpy(memory, reinterpret_cast<const void*>(other.held_), bytes);
        held_ = reinterpret_cast<std::uintptr_t>(memory);
    }
}

SegmentList& SegmentList::operator=(const SegmentList& other) {
    // Builds the copy first, so a failed allocation leaves this list unchanged.
    if (this != &other) *this = SegmentList(other);
    return *this;
}

SegmentList& SegmentList::operator=(SegmentList&& other) noexcept {
    if (this != &other) {
        release();
        held_ = other.held_;
        other.held_ = 0;
    }
    return *this;
}

void SegmentList::release() {
    if (editing())
        delete editable(held_);
    else
        std::free(reinterpret_cast<void*>(held_));
    // Resetting to 0 leaves the list empty, so release can be called again safely.
    held_ = 0;
}

std::size_t SegmentList::size() const {
    if (held_ == 0) return 0;
    return editing() ? editable(held_)->size() : countOf(held_);
}

SegmentList::const_iterator SegmentList::begin() const {
    const_iterator it;
    if (editing()) {
        // In the opened form, positions point at Segments; in the compact form they point at flag
        // bytes, with values_ tracking the numbers.
        it.position_ = editable(held_)->data();
    } else if (held_ != 0) {
        it.position_ = flags(held_);
        it.values_ = values(held_);
    }
    return it;
}

SegmentList::const_iterator SegmentList::end() const {
    const_iterator it;
    if (editing()) {
        const std::vector<Segment>& v = *editable(held_);
        it.position_ = v.data() + v.size();
    } else if (held_ != 0) {
        // The end iterator is compared by its position alone, so it carries no values_.
        it.position_ = flags(held_) + countOf(held_);
    }
    return it;
}

Segment SegmentList::operator[](std::size_t index) const {
    if (editing()) return (*editable(held_))[index];
    const std::size_t group = index / kGroup;
    const std::uint8_t* flag = flags(held_);
    // Has no bounds check. The code jumps to the start of the index's group, then steps over at
    // most 15 segments; for index 37 it takes starts[1] (segment 32) and adds the strides of
    // segments 32 to 36.
    const double* v = values(held_) + (group == 0 ? 0 : starts(held_)[group - 1]);
    for (std::size_t i = group * kGroup; i < index; ++i) v += stride(flag[i]);
    const_iterator at;
    at.position_ = flag + index;
    at.values_ = v;
    return *at;
}

Segment SegmentList::at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("segment " + std::to_string(index) + " of " + std::to_string(size()));
    return (*this)[index];
}

std::vector<Segment> SegmentList::toVector() const {
    if (editing()) return *editable(held_);
    std::vector<Segment> out;
    out.reserve(size());
    for (const_iterator it = begin(), stop = end(); it != stop; ++it) out.push_back(*it);
    return out;
}

void SegmentList::assign(const std::vector<Segment>& segments) {
    // Encodes before releasing, so if encode throws, the old segments are kept.
    const std::uintptr_t made = encode(segments);
    release();
    held_ = made;
}

std::vector<Segment>& SegmentList::edit() {
    if (!editing()) {
        // Opens the list as a heap vector; it stays in that form until compact is called or
        // another list is assigned or moved in.
        auto* opened = new std::vector<Segment>(toVector());
        release();
        held_ = reinterpret_cast<std::uintptr_t>(opened) | kEditing;
    }
    return *editable(held_);
}

void SegmentList::compact() {
    if (!editing()) return;
    const std::uintptr_t made = encode(*editable(held_));
    release();
    held_ = made;
}

std::size_t SegmentList::heapBytes() const {
    // Counts the vector object and its full capacity, not just its size.
    if (editing()) return sizeof(std::vector<Segment>) + editable(held_)->capacity() * sizeof(Segment);
    return held_ == 0 ? 0 : blockBytes(held_);
}

bool operator==(const SegmentList& a, const SegmentList& b) {
    // Compares segment by segment through the iterators, so an opened list and a compact list with
    // the same segments are equal.
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(), stop = a.end(); i != stop; ++i, ++j)
        if (!(*i == *j)) return false;
    return true;
}

bool operator==(const SegmentList& a, const std::vector<Segment>& b) {
    if (a.size() != b.size()) return false;
    std::size_t k = 0;
    for (auto i = a.begin(), stop = a.end(); i != stop; ++i, ++k)
        if (!(*i == b[k])) return false;
    return true;
}

}  // namespace kelvo::doc
