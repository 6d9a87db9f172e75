// The marks of what changed since a front end last took them (Document::takeChanges).
#include "document/document_impl.h"

namespace kelvo::doc {

void Document::Impl::note(ArtId id, std::uint16_t bits) {
    // The marks array grows to cover id, and to at least the art count, so growth is not repeated
    // id by id.
    if (id >= changeBits.size()) changeBits.resize(std::max(arts.size(), static_cast<std::size_t>(id) + 1));
    // An id gets one entry per batch, on its first mark; its real bits are copied in when
    // takeChanges collects them.
    if (changeBits[id] == 0) changes.objects.emplace_back(id, 0);
    changeBits[id] |= bits;
    if (id < arts.size() && arts[id] && arts[id]->kind == ArtKind::layer) changes.layers = true;
}

void Document::Impl::noteExistence(ArtId id) {
    // The mark records whether the art now exists: kAdded when live, kRemoved otherwise.
    noteSubtree(id, id < live.size() && live[id] ? kAdded : kRemoved);
}

namespace {
bool holdsGuide(const Document::Impl& d, ArtId id) {
    const Art* a = id < d.arts.size() ? d.arts[id] : nullptr;
    if (!a) return false;
    if (a->kind == ArtKind::path && a->guide) return true;
    for (ArtId child : a->children)
        if (holdsGuide(d, child)) return true;
    return false;
}
}  // namespace

void Document::Impl::noteSubtree(ArtId id, std::uint16_t bits) {
    note(id, bits);
    // The recursive search for guides is skipped once the guides flag is already set.
    if (!changes.guides && holdsGuide(*this, id)) changes.guides = true;
}

Document::Changes Document::takeChanges() {
    Impl& d = *impl_;
    Changes taken = std::move(d.changes);
    d.changes = Changes{};
    for (auto& [id, bits] : taken.objects) {
        // Bits marked after the entry was made are included, and zeroing them lets the next note
        // start a new entry.
        bits = d.changeBits[id];
        d.changeBits[id] = 0;
    }
    return taken;
}

bool Document::hasChanges() const { return !impl_->changes.empty(); }

bool isNoteAttribute(std::string_view name) { return name.starts_with("data-kelvo-recipe") || name == "data-kelvo-input"; }

std::uint16_t attributesChange(const std::vector<KeptAttribute>& before, const std::vector<KeptAttribute>& after) {
    auto drawn = [](const std::vector<KeptAttribute>& attributes) {
        std::vector<const KeptAttribute*> kept;
        for (const KeptAttribute& attribute : attributes)
            if (!isNoteAttribute(attribute.name)) kept.push_back(&attribute);
        return kept;
    };
    const auto a = drawn(before), b = drawn(after);
    const bool same = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto* x, auto* y) { return *x == *y; });
    // Attributes are compared in order, leaving out the recipe and input notes; a difference only
    // there gives kNotes, any other gives kOther.
    return same ? Document::kNotes : Document::kOther;
}

}  // namespace kelvo::doc
