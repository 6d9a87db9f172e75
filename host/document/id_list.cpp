// IdList: one block of memory, its count and room before the ids; none while empty.
#include "document/document.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kelvo::doc {

// Reserving the whole count first means the pushes that follow never grow the block.
IdList::IdList(std::initializer_list<ArtId> ids) {
    reserve(ids.size());
    for (ArtId id : ids) push_back(id);
}

// An empty source leaves this list with no block. Otherwise the block gets room for exactly the
// source's count, and the ids are copied in one memcpy.
IdList::IdList(const IdList& other) {
    if (other.empty()) return;
    reserve(other.size());
    std::memcpy(block_->ids, other.data(), other.size() * sizeof(ArtId));
    block_->size = other.block_->size;
}

IdList& IdList::operator=(const IdList& other) {
    // The copy is built in full before the move assignment takes it over, so a bad_alloc while
    // copying leaves this list unchanged.
    if (this != &other) *this = IdList(other);
    return *this;
}

// Frees this list's block and takes over the other's, which is left empty with no block.
IdList& IdList::operator=(IdList&& other) noexcept {
    if (this != &other) {
        std::free(block_);
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

IdList::~IdList() { std::free(block_); }

// realloc keeps the ids already stored. Capacity is held in 32 bits, so a larger count throws. A
// block made fresh from none starts with size 0. On failure block_ is left as it was.
void IdList::reserve(std::size_t count) {
    if (count <= capacity()) return;
    if (count > UINT32_MAX) throw std::bad_alloc();
    auto* grown = static_cast<Block*>(std::realloc(block_, offsetof(Block, ids) + count * sizeof(ArtId)));
    if (grown == nullptr) throw std::bad_alloc();
    if (block_ == nullptr) grown->size = 0;
    grown->capacity = static_cast<std::uint32_t>(count);
    block_ = grown;
}

IdList::iterator IdList::insert(const_iterator at, ArtId id) {
    const std::size_t index = static_cast<std::size_t>(at - begin());
    // Room doubles, starting at 4: for example 0, then 4, 8, 16.
    if (size() == capacity()) reserve(std::max<std::size_t>(4, 2 * size()));
    ArtId* ids = block_->ids;
    std::memmove(ids + index + 1, ids + index, (block_->size - index) * sizeof(ArtId));
    ids[index] = id;
    ++block_->size;
    return ids + index;
}

IdList::iterator IdList::erase(const_iterator at) {
    const std::size_t index = static_cast<std::size_t>(at - begin());
    ArtId* ids = block_->ids;
    std::memmove(ids + index, ids + index + 1, (block_->size - index - 1) * sizeof(ArtId));
    // Removing the last id frees the block, so an empty list holds no memory. The index is then 0,
    // and begin()+0 still makes a valid end.
    if (--block_->size == 0) clear();
    return begin() + index;
}

void IdList::clear() {
    std::free(block_);
    block_ = nullptr;
}

bool IdList::operator==(const IdList& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

}  // namespace kelvo::doc
