// Suites that do not touch the document: basic, blocks, access, memory, user, math, random,
// bezier, filter and menu.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/plugin.h"
#include "suites/host.h"
#include "suites/suites.h"

namespace kelvo::host {

namespace {

// Reads a length-prefixed string: byte 0 holds the count (0 to 255) and that many bytes follow.
// `text` must not be null and must hold text[0] + 1 bytes.
std::string fromCounted(const unsigned char* text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

}  // namespace

const KvBasicSuite kBasicSuite = {
    .acquireSuite = [](const char* name, int32_t version, const void** outSuite) {
        // guarded runs the lambda and routes its code through passResult. The lambda captures by
        // reference because it runs before this function returns.
        return guarded([&] { return Host::current().acquire(name, version, outSuite); });
    },
    .releaseSuite = [](const char* name, int32_t version) { return guarded([&] { return Host::current().release(name, version); }); },
    .isEqual = [](const char* a, const char* b) -> int32_t { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; },
};

const KvBlocksSuite kBlocksSuite = {
    .allocateBlock = [](int32_t size, const char*, void** outBlock) {
        return guarded([&] {
            if (outBlock == nullptr) return kResultBadParameter;
            *outBlock = Host::current().allocateBlock(size);
            // A null block from the allocator, for example when the size is rejected, is reported
            // as a bad parameter, not as out of memory.
            return *outBlock != nullptr ? kResultOk : kResultBadParameter;
        });
    },
    .freeBlock = [](void* block) { return guarded([&] { return Host::current().freeBlock(block) ? kResultOk : kResultBadHandle; }); },
};

const KvAccessSuite kAccessSuite = {
    .getLibraryPath = [](KvPluginRef reference, char* outPath, int32_t capacity) {
        return guarded([&] {
            Plugin* plugin = Host::current().plugin(reference);
            if (plugin == nullptr) return kResultBadHandle;
            copyText(plugin->libraryPath.string(), outPath, capacity);
            return kResultOk;
        });
    },
};

const KvMemorySuite kMemorySuite = {
    .newHandle = [](int32_t size, KvMemHandle* outHandle) {
        return guarded([&] {
            if (outHandle == nullptr) return kResultBadParameter;
            *outHandle = Host::current().newHandle(size);
            return *outHandle != nullptr ? kResultOk : kResultBadParameter;
        });
    },
    .disposeHandle = [](KvMemHandle handle) {
        return guarded([&] { return Host::current().disposeHandle(handle) ? kResultOk : kResultBadHandle; });
    },
    .getHandleSize = [](KvMemHandle handle, int32_t* outSize) {
        return guarded([&] {
            if (outSize == nullptr) return kResultBadParameter;
            *outSize = Host::current().handleSize(handle);
            // A negative size is how handleSize reports an unknown handle. The output is reset to
            // 0 so the caller never reads a negative size.
            if (*outSize >= 0) return kResultOk;
            *outSize = 0;
            return kResultBadHandle;
        });
    },
};

const KvUserSuite kUserSuite = {
    .realToText = [](float value, int32_t decimals, unsigned char* outText) {
        return guarded([&] {
            if (outText == nullptr) return kResultBadParameter;
            // The count byte is cleared first, so every failure below leaves an empty counted
            // string behind.
            outText[0] = 0;
            if (!std::isfinite(value) || decimals < 0 || decimals > 6) return kResultBadParameter;
            // Any finite float at up to 6 decimals needs far fewer than 320 characters. The 255
            // limit keeps the length within the single count byte.
            char text[320];
            int length = std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), static_cast<double>(value));
            if (length < 0 || length > 255) return kResultBadParameter;
            // Only the zero-decimal form is rewritten: -0.4 with 0 decimals prints "-0" and
            // becomes "0", while "-0.00" from 2 decimals is kept as printed.
            if (std::strcmp(text, "-0") == 0) std::strcpy(text, "0"), length = 1;
            outText[0] = static_cast<unsigned char>(length);
            // The copy leaves out the terminating NUL, because the count byte carries the length.
            std::memcpy(outText + 1, text, static_cast<std::size_t>(length));
            return kResultOk;
        });
    },
    .textToReal = [](const unsigned char* text, float* outValue) {
        return guarded([&] {
            if (outValue == nullptr) return kResultBadParameter;
            *outValue = 0;
            if (text == nullptr) return kResultBadParameter;
            std::string value = fromCounted(text);
            char* end = nullptr;
            double number = std::strtod(value.c_str(), &end);
            while (end != nullptr && *end == ' ') ++end;
            // Rejects empty text, text with no number, trailing characters, infinities and NaN. It
            // also rejects magnitudes beyond float range: "1e39" parses as a finite double but
            // fails here, so the float cast cannot overflow.
            if (value.empty() || end == value.c_str() || *end != '\0' || !std::isfinite(number) ||
                std::fabs(number) > 3.4e38)
                return kResultBadParameter;
            *outValue = static_cast<float>(number);
            return kResultOk;
        });
    },
};

namespace {

// Computes m × next with points as row vectors [x y 1], so `next` applies after m. Example: m =
// translate(10, 0), then concat scale(2, 2) gives tx = 20, and (0, 0) maps to (20, 0).
void concat(KvRealMatrix* m, const KvRealMatrix& next) {
    KvRealMatrix r;
    r.a = m->a * next.a + m->b * next.c;
    r.b = m->a * next.b + m->b * next.d;
    r.c = m->c * next.a + m->d * next.c;
    r.d = m->c * next.b + m->d * next.d;
    r.tx = m->tx * next.a + m->ty * next.c + next.tx;
    r.ty = m->tx * next.b + m->ty * next.d + next.ty;
    *m = r;
}

}  // namespace

const KvMathSuite kMathSuite = {
    .divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; },
    .sine = [](float radians) { return std::sin(radians); },
    .cosine = [](float radians) { return std::cos(radians); },
    .degreesToRadians = [](float degrees) { return degrees * static_cast<float>(M_PI / 180.0); },
    .radiansToDegrees = [](float radians) { return radians * static_cast<float>(180.0 / M_PI); },
    .pointAngle = [](const KvRealPoint* p1, const KvRealPoint* p2) {
        // atan2 takes y before x, giving the angle from p1 toward p2 in radians between -π and π.
        // A null point gives 0.
        return p1 && p2 ? std::atan2(p2->y - p1->y, p2->x - p1->x) : 0.0f;
    },
    .pointDistance = [](const KvRealPoint* p1, const KvRealPoint* p2) {
        return p1 && p2 ? std::hypot(p2->x - p1->x, p2->y - p1->y) : 0.0f;
    },
    .pointInterpolate = [](const KvRealPoint* first, const KvRealPoint* second, float t, KvRealPoint* out) {
        // The weights run from `second` toward `first`. t = 0 yields second and t = 1 yields
        // first; for first (10, 0), second (0, 0) and t = 0.25 the result is (2.5, 0).
        if (!first || !second || !out) return;
        *out = KvRealPoint{second->x + t * (first->x - second->x), second->y + t * (first->y - second->y)};
    },
    .matrixSetIdentity = [](KvRealMatrix* m) {
        if (m) *m = KvRealMatrix{1, 0, 0, 1, 0, 0};
    },
    .matrixSetTranslate = [](KvRealMatrix* m, float tx, float ty) {
        if (m) *m = KvRealMatrix{1, 0, 0, 1, tx, ty};
    },
    .matrixConcatTranslate = [](KvRealMatrix* m, float tx, float ty) {
        if (m) concat(m, KvRealMatrix{1, 0, 0, 1, tx, ty});
    },
    .matrixConcatRotate = [](KvRealMatrix* m, float radians) {
        // Under the row-vector convention of transformPoint, rotating (1, 0) by π/2 gives (0, 1).
        if (m) concat(m, KvRealMatrix{std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0});
    },
    .matrixConcatScale = [](KvRealMatrix* m, float sx, float sy) {
        if (m) concat(m, KvRealMatrix{sx, 0, 0, sy, 0, 0});
    },
    .transformPoint = [](const KvRealMatrix* m, const KvRealPoint* in, KvRealPoint* out) {
        if (!m || !in || !out) return;
        // The input is copied first so that `in` and `out` may point to the same point.
        KvRealPoint p = *in;
        *out = KvRealPoint{m->a * p.x + m->c * p.y + m->tx, m->b * p.x + m->d * p.y + m->ty};
    },
};

const KvRandomSuite kRandomSuite = {
    .randomDraw = []() {
        // randomDraw returns no result code, so a thrown failure is sent to passResult here and 0
        // is returned in place of a draw.
        try {
            return Host::current().random().draw();
        } catch (...) {
            passResult(currentExceptionResult(), "drawing a random number");
            return 0.0f;
        }
    },
};

namespace {
// Cubic Bernstein form with u = 1 - t: t = 0 gives p0 and t = 1 gives p3. t is not clamped, so
// values outside 0..1 extrapolate.
KvRealPoint bezierAt(const KvBezier& b, float t) {
    float u = 1 - t;
    float a = u * u * u, c1 = 3 * u * u * t, c2 = 3 * u * t * t, d = t * t * t;
    return KvRealPoint{a * b.p0.x + c1 * b.p1.x + c2 * b.p2.x + d * b.p3.x,
                       a * b.p0.y + c1 * b.p1.y + c2 * b.p2.y + d * b.p3.y};
}
}  // namespace

const KvBezierSuite kBezierSuite = {
    .evaluate = [](const KvBezier* curve, float t, KvRealPoint* out) {
        if (curve && out) *out = bezierAt(*curve, t);
    },
    .length = [](const KvBezier* curve) {
        if (!curve) return 0.0f;
        // Sums in double so the 256 small chords do not lose precision in float.
        double length = 0;
        KvRealPoint last = curve->p0;
        // Approximates the arc by 256 straight chords. It is exact for a straight curve and
        // slightly short for a bent one.
        for (int i = 1; i <= 256; ++i) {
            KvRealPoint next = bezierAt(*curve, static_cast<float>(i) / 256);
            length += std::hypot(next.x - last.x, next.y - last.y);
            last = next;
        }
        return static_cast<float>(length);
    },
};

const KvFilterSuite kFilterSuite = {
    .addFilter = [](KvPluginRef reference, const char* name, const KvFilterTitle* title, int32_t, KvFilterHandle* outFilter) {
        return guarded([&] {
            // The output is cleared first, so every failure path leaves a null handle (when a
            // place for one was given).
            if (outFilter != nullptr) *outFilter = nullptr;
            Host& host = Host::current();
            Plugin* plugin = host.plugin(reference);
            if (plugin == nullptr) return kResultBadHandle;
            if (name == nullptr || name[0] == '\0' || title == nullptr || title->category == nullptr ||
                title->title == nullptr || outFilter == nullptr)
                return kResultBadParameter;
            // A name registered by a different plug-in is refused. The same plug-in registering
            // the name again falls through and reuses its record.
            if (FilterRecord* existing = host.filterNamed(name); existing != nullptr && existing->plugin != plugin)
                return kResultBadParameter;
            FilterRecord* record = host.filterNamed(name);
            if (record == nullptr) {
                // Records are held through unique_ptr, so a record's address, which is the handle
                // given out, stays stable as more filters are added.
                host.filters().push_back(std::make_unique<FilterRecord>());
                record = host.filters().back().get();
            }
            // Registering again (after a restart) keeps the parameter block.
            record->plugin = plugin;
            record->name = name;
            // category and title are length-prefixed strings, read with fromCounted.
            record->category = fromCounted(title->category);
            record->title = fromCounted(title->title);
            *outFilter = reinterpret_cast<KvFilterHandle>(record);
            return kResultOk;
        });
    },
    .getFilterMenuItem = [](KvFilterHandle filter, KvMenuItemHandle* outItem) {
        return guarded([&] {
            if (outItem == nullptr) return kResultBadParameter;
            *outItem = nullptr;
            if (Host::current().filter(filter) == nullptr) return kResultBadHandle;
            *outItem = reinterpret_cast<KvMenuItemHandle>(filter);
            return kResultOk;
        });
    },
    .getFilterName = [](KvFilterHandle filter, char* outName, int32_t capacity) {
        return guarded([&] {
            FilterRecord* record = Host::current().filter(filter);
            if (record == nullptr) return kResultBadHandle;
            copyText(record->name, outName, capacity);
            return kResultOk;
        });
    },
};

const KvMenuSuite kMenuSuite = {
    .setAutomaticUpdate = [](KvMenuItemHandle item, int32_t enable, int32_t needsArt, int32_t forbidsArt, int32_t needsSelected,
       int32_t forbidsSelected, int32_t needsConditions, int32_t forbidsConditions) {
        return guarded([&] {
            FilterRecord* record = Host::current().filterOfMenuItem(item);
            if (record == nullptr) return kResultBadHandle;
            // The seven flags are stored as given; nothing here evaluates them.
            record->updateRule = {enable, needsArt, forbidsArt, needsSelected, forbidsSelected, needsConditions,
                                  forbidsConditions};
            return kResultOk;
        });
    },
    .getMenuItemTitle = [](KvMenuItemHandle item, char* outTitle, int32_t capacity) {
        return guarded([&] {
            FilterRecord* record = Host::current().filterOfMenuItem(item);
            if (record == nullptr) return kResultBadHandle;
            // The menu item's title is the filter's title from addFilter, not its name.
            copyText(record->title, outTitle, capacity);
            return kResultOk;
        });
    },
};

}  // namespace kelvo::host
