// Symbols: definitions copied from art, the art turned into an instance.
#include "document/document_impl.h"

namespace kelvo::doc {

Status Document::newSymbolFromArt(ArtId art, int* outSymbol) {
    if (outSymbol) *outSymbol = -1;
    Impl& d = *impl_;
    Art* a = d.get(art);
    if (!a) return Status::badHandle;
    // An opaque object's placement is its own transform, not a symbol's.
    if (a->kind == ArtKind::layer || a->kind == ArtKind::opaque || d.layerOf(art) == 0) return Status::badParameter;
    if (d.get(a->parent)->kind == ArtKind::compound) return Status::badParameter;  // paths only there
    const Art* layer = d.get(d.layerOf(art));
    if (layer->locked || layer->hidden) return Status::locked;

    std::size_t objects = 0, segments = 0;
    d.countTree(art, &objects, &segments);
    if (Status s = reserve(objects, segments); s != Status::ok) return s;

    // The definition: a detached copy, not in any layer.
    ArtId definition = d.copyTree(art, 0);
    d.arts[definition]->selected = false;
    int oldCounter = d.symbolCounter;
    d.symbols.push_back(Symbol{"Symbol " + std::to_string(++d.symbolCounter), definition});
    d.record(entry::SymbolAdded{oldCounter});

    // The art becomes the instance: its children go (kept for undo), its geometry is replaced.
    a = d.get(art);
    while (!a->children.empty()) d.disposeJournaled(a->children.front());
    if (std::as_const(*a).extras().warp) {
        d.record(entry::WarpSet{art, a->extras().warp});
        a->extras().warp.reset();
    }
    auto content = std::make_unique<ArtContent>();
    content->kind = ArtKind::symbolInstance;
    content->closed = false;
    content->strokeWidth = a->style.strokeWidth;
    content->symbol = static_cast<int>(d.symbols.size() - 1);
    content->placement = Matrix{};
    std::swap(a->kind, content->kind);
    d.swapSegments(*a, content->segments);
    std::swap(a->closed, content->closed);
    swapExtras(*a, *content);
    d.note(art, kGeometry);
    if (d.journaling()) d.record(entry::Content{art, std::move(content)});
    if (outSymbol) *outSymbol = static_cast<int>(d.symbols.size() - 1);
    return Status::ok;
}

}  // namespace kelvo::doc
