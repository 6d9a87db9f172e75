/*
 * Implements the single live Host that the plug-in suites reach through a process-wide pointer,
 * along with the View's float-precision mapping between artwork points and pixels and a seeded
 * SplitMix64 generator. The constructor registers the host and the destructor clears it, so the
 * static art-handle functions work only while a host exists. Suite acquisitions are counted per
 * name and can be made to fail through the withheld, refused and limit sets. Memory blocks and
 * handles are tracked in sets and maps, so only pointers this host made are freed, and anything
 * still outstanding is freed on destruction.
 */
#include "suites/host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "plugin/plugin.h"
#include "suites/suites.h"

namespace kelvo::host {

namespace {
// Set by the constructor and cleared by the destructor; the static artHandle and artId read the
// document generation through it.
Host* gCurrent = nullptr;

// Art handles: the document's generation above the id's 40 bits.
constexpr int kGenerationShift = 40;
// Ids from 1 to 2^40 − 1 fit below the generation bits.
constexpr uint64_t kIdMask = (uint64_t{1} << kGenerationShift) - 1;

uint64_t newDocumentGeneration() {
    static uint64_t next = 0;
    // Keeps 24 bits, so shifting left by 40 fills the top of a 64-bit handle without losing any;
    // the first document gets generation 1.
    return ++next & ((uint64_t{1} << (64 - kGenerationShift)) - 1);
}

uint64_t entropySeed() {
    std::random_device device;
    // Two draws from the device are combined into one 64-bit seed.
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}
}  // namespace

float Random::draw() {
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 24 bits fit a float mantissa exactly, so the largest draw is (2^24 − 1)·2^-24 = 1 −
    // 2^-24, never 1.
    return static_cast<float>(z >> 40) * 0x1.0p-24f;
}

// The view works in float, as the plug-ins do; the document keeps its points in double.
doc::Point View::topLeft() const {
    // Artwork y grows upward, so the top edge is above the centre. With the default centre (306,
    // 396) at zoom 1, the top-left is (−194, 796).
    return doc::Point{doc::floatPrecision(center.x - kWidth / 2.0f / zoom), doc::floatPrecision(center.y + kHeight / 2.0f / zoom)};
}

doc::Point View::toArtwork(KvIntPoint pixel) const {
    doc::Point origin = topLeft();
    // Pixel y grows downward, hence the subtraction; pixel (0, 0) maps to topLeft().
    return doc::Point{doc::floatPrecision(origin.x + doc::floatPrecision(static_cast<float>(pixel.x) / zoom)),
                      doc::floatPrecision(origin.y - doc::floatPrecision(static_cast<float>(pixel.y) / zoom))};
}

namespace {
// `value` at float precision, as the plug-ins compute, unless it lies beyond the float range.
double asFloat(double value) {
    return std::fabs(value) <= std::numeric_limits<float>::max() ? doc::floatPrecision(value) : value;
}

// Points beyond what a pixel can hold end at the nearest edge of that range.
int32_t saturatedPixel(double value) {
    // NaN becomes 0, and clamping before the cast keeps every out-of-range double within int32.
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::round(asFloat(value)), -2147483648.0, 2147483647.0));
}
}  // namespace

KvIntPoint View::toPixel(doc::Point point) const {
    doc::Point origin = topLeft();
    // With the default view, point (306, 396) gives pixel (500, 400), the centre of the 1000 × 800
    // view.
    return KvIntPoint{saturatedPixel(asFloat(point.x - origin.x) * zoom), saturatedPixel(asFloat(origin.y - point.y) * zoom)};
}

doc::Rect View::bounds() const {
    doc::Point origin = topLeft();
    // Left, top, right, bottom; at zoom 2 the view spans 500 × 400 artwork units.
    return doc::Rect{origin.x, origin.y, doc::floatPrecision(origin.x + kWidth / zoom), doc::floatPrecision(origin.y - kHeight / zoom)};
}

KvResult toResult(doc::Status status) {
    switch (status) {
    case doc::Status::ok: return kResultOk;
    case doc::Status::badHandle: return kResultBadHandle;
    case doc::Status::badParameter: return kResultBadParameter;
    case doc::Status::locked: return kResultLayerLocked;
    case doc::Status::tooManyPoints: return kResultTooManyPoints;
    case doc::Status::overBudget: return kResultOutOfMemory;
    }
    // Reached only for a status value outside the listed enumerators.
    return kResultFailure;
}

void copyText(const std::string& text, char* out, int32_t capacity) {
    if (out == nullptr || capacity <= 0) return;
    // A capacity of 1 yields an empty string; 10 characters into a capacity of 4 keep 3 plus the
    // NUL.
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

Host::Host()
    : document_(std::make_unique<doc::Document>()), random_(entropySeed()), documentGeneration_(newDocumentGeneration()) {
    // The check runs after the members are built; a throw here destroys them and leaves the
    // existing host registered.
    if (gCurrent != nullptr) throw std::logic_error("only one host may exist at a time");
    gCurrent = this;
    // Coordinates are narrowed to float first, as the plug-ins compute; the lambda captures this,
    // so it is valid only while this host lives.
    toolkit_.viewPointOf = [this](double x, double y) {
        return view_.toPixel(doc::Point{static_cast<float>(x), static_cast<float>(y)});
    };
}

Host::~Host() {
    for (void* block : blocks_) std::free(block);
    // The HandleBlock records themselves go with their unique_ptrs; only their data is freed here.
    for (auto& [handle, block] : handles_) std::free(block->data);
    gCurrent = nullptr;
}

Host& Host::current() {
    if (gCurrent == nullptr) throw std::logic_error("no host");
    return *gCurrent;
}

const KvBasicSuite* Host::basicSuite() const { return &kBasicSuite; }

KvArtHandle Host::artHandle(doc::ArtId id) {
    if (id == 0 || id > kIdMask || gCurrent == nullptr) return nullptr;
    // For example, generation 3 and id 5 give (3 << 40) | 5.
    return reinterpret_cast<KvArtHandle>(static_cast<uintptr_t>(gCurrent->documentGeneration_ << kGenerationShift | id));
}

doc::ArtId Host::artId(KvArtHandle handle) {
    auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    // A handle from an earlier document carries a different generation and yields id 0.
    if (gCurrent == nullptr || bits >> kGenerationShift != gCurrent->documentGeneration_) return 0;
    return bits & kIdMask;
}

void Host::noteRedraw() {
    ++redraws_;
    if (redrawObserver_) redrawObserver_();
}

void Host::setDocument(std::unique_ptr<doc::Document> document) {
    document_ = std::move(document);
    // A fresh generation makes every art handle issued for the previous document resolve to 0.
    documentGeneration_ = newDocumentGeneration();
    // The view opens at 100 % on the new page's centre.
    view_ = View{};
    view_.center = doc::Point{document_->width() / 2, document_->height() / 2};
}

KvResult Host::acquire(const char* name, int32_t version, const void** outSuite) {
    ++acquireCalls_;
    if (outSuite == nullptr) return kResultBadParameter;
    *outSuite = nullptr;
    if (name == nullptr || withheld_.count(name)) return kResultSuiteMissing;
    // The limit applies to outstanding acquisitions: with a limit of 2 and two held, the third
    // fails until one is released.
    if (auto limit = limits_.find(name); limit != limits_.end() && acquisitions(name) >= limit->second)
        return kResultSuiteMissing;
    for (const PublishedSuite& suite : publishedSuites()) {
        if (suite.version == version && std::strcmp(suite.name, name) == 0) {
            *outSuite = suite.table;
            // Only successful acquisitions are counted here; acquireCalls_ counts every call.
            ++acquired_[name];
            return kResultOk;
        }
    }
    return kResultSuiteMissing;
}

KvResult Host::release(const char* name, int32_t version) {
    if (name == nullptr) return kResultBadParameter;
    auto found = acquired_.find(name);
    // Releasing a suite that is not held, or one in the refused set, fails without changing the
    // count; the name and version must also match a published suite.
    if (found == acquired_.end() || found->second == 0 || refused_.count(name)) return kResultNotAcquired;
    for (const PublishedSuite& suite : publishedSuites()) {
        if (suite.version == version && std::strcmp(suite.name, name) == 0) {
            --found->second;
            return kResultOk;
        }
    }
    return kResultNotAcquired;
}

int Host::acquisitions(const std::string& name) const {
    auto found = acquired_.find(name);
    return found == acquired_.end() ? 0 : found->second;
}

int Host::acquisitions() const {
    int total = 0;
    for (const auto& [name, count] : acquired_) total += count;
    return total;
}

void* Host::allocateBlock(int32_t size) {
    if (size < 0) return nullptr;
    // A size of 0 still allocates one zeroed byte, so each call returns a distinct non-null,
    // tracked pointer.
    void* block = std::calloc(1, static_cast<std::size_t>(size == 0 ? 1 : size));
    if (block == nullptr) throw std::bad_alloc();
    blocks_.insert(block);
    return block;
}

bool Host::freeBlock(void* block) {
    // Only pointers made by allocateBlock are freed; a second free of the same pointer returns
    // false.
    if (blocks_.erase(block) == 0) return false;
    std::free(block);
    return true;
}

KvMemHandle Host::newHandle(int32_t size) {
    if (size < 0) return nullptr;
    auto block = std::make_unique<HandleBlock>();
    block->data = std::calloc(1, static_cast<std::size_t>(size == 0 ? 1 : size));
    if (block->data == nullptr) throw std::bad_alloc();
    block->size = size;
    // The handle is the address of the data field inside a heap-held HandleBlock, so it stays
    // valid when the map rehashes; a size of 0 is recorded as 0.
    KvMemHandle handle = &block->data;
    handles_.emplace(handle, std::move(block));
    return handle;
}

bool Host::disposeHandle(KvMemHandle handle) {
    auto found = handles_.find(handle);
    if (found == handles_.end()) return false;
    std::free(found->second->data);
    handles_.erase(found);
    return true;
}

int32_t Host::handleSize(KvMemHandle handle) const {
    auto found = handles_.find(handle);
    return found == handles_.end() ? -1 : found->second->size;
}

Plugin* Host::plugin(KvPluginRef reference) const {
    auto* plugin = reinterpret_cast<Plugin*>(reference);
    // The reference is only compared against registered plug-ins, never dereferenced, before it is
    // returned.
    return plugins_.count(plugin) ? plugin : nullptr;
}

FilterRecord* Host::filter(KvFilterHandle handle) const {
    for (const auto& filter : filters_)
        if (reinterpret_cast<KvFilterHandle>(filter.get()) == handle) return filter.get();
    return nullptr;
}

FilterRecord* Host::filterNamed(const std::string& name) const {
    for (const auto& filter : filters_)
        if (filter->name == name) return filter.get();
    return nullptr;
}

FilterRecord* Host::filterOfMenuItem(KvMenuItemHandle item) const {
    // A menu item handle is the filter's own address.
    return filter(reinterpret_cast<KvFilterHandle>(item));
}

}  // namespace kelvo::host
