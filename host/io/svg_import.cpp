// SVG import: the file read whole within its size limit, pugixml parses it in place, a first
// pass checks the limits and reads the style sheets, the walk resolves styles, transforms and
// references into plain items in artwork coordinates, and the items of each top-level element
// become document art as soon as they are made.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "io/io.h"
#include "io/svg_build.h"
#include "io/svg_paint_servers.h"
#include "io/svg_shapes.h"
#include "io/svg_source.h"
#include "io/svg_style.h"
#include "io/svg_units.h"
#include "io/svg_walk.h"

namespace kelvo::io {

namespace {

std::string tooLarge(const std::string& name, std::size_t limit) {
    return name + ": larger than the limit of " + std::to_string(limit) + " bytes";
}

// The whole file, refused past `limit` bytes whatever it is (a device or a pipe that never
// ends included).
std::string readWhole(const std::string& path, std::size_t limit) {
    if (path.empty()) throw Error("no input file named (an empty file name)");
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw Error(path + ": cannot open the file (" + std::strerror(errno) + ")");
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw Error(path + ": cannot read the file (" + std::strerror(errno) + ")");
    if (S_ISDIR(status.st_mode)) throw Error(path + ": is a directory, not a file");
    std::size_t expected = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
    if (expected > limit) throw Error(tooLarge(path, limit));
    // One read for a regular file; one byte more than it said, to see it end.
    std::string text;
    text.resize(std::min(limit, expected) + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (size > limit) throw Error(tooLarge(path, limit));
            text.resize(std::min(limit + 1, std::max<std::size_t>(size * 2, 65536)));
        }
        ssize_t got = ::read(descriptor, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Error(path + ": cannot read the file (" + std::strerror(errno) + ")");
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size > limit) throw Error(tooLarge(path, limit));
    text.resize(size);
    return text;
}

}  // namespace

namespace {

// The import of text the importer owns: the parser works in it in place, and it is freed with
// the element tree when the document is built.
std::unique_ptr<doc::Document> importText(std::string text, std::vector<std::string>* warnings,
                                          const std::string& sourceName, const ImportLimits& limits) {
    if (text.size() > limits.maxFileBytes) throw Error(tooLarge(sourceName, limits.maxFileBytes));
    svg::Source source(text, warnings, sourceName, limits);
    auto xml = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result result = xml->load_buffer_inplace(text.data(), text.size(), pugi::parse_default);
    if (!result)
        throw Error(source.where(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0))) + ": " +
                    result.description());
    pugi::xml_node root = xml->document_element();
    if (!root || svg::localName(root) != "svg") throw Error(sourceName + ": not an SVG file (no <svg> root element)");
    source.index(root);

    auto document = std::make_unique<doc::Document>();
    svg::Page page = svg::pageOf(source, root, svg::kMaxCoordinate);
    svg::setUpDocument(*document, page, root, source);
    {
        svg::PaintServers paints(source, *document);
        svg::Cascade cascade(source, paints);
        svg::Shapes shapes(source, paints, page.height);
        svg::Builder builder(*document, source);
        svg::Walker(source, cascade, shapes, page, builder).walkRoot(root);
        builder.finish();
    }
    return document;
}

}  // namespace

std::unique_ptr<doc::Document> importSvg(std::string_view text, std::vector<std::string>* warnings,
                                         const std::string& sourceName, const ImportLimits& limits) {
    if (text.size() > limits.maxFileBytes) throw Error(tooLarge(sourceName, limits.maxFileBytes));
    return importText(std::string(text), warnings, sourceName, limits);
}

std::unique_ptr<doc::Document> importSvgFile(const std::string& path, std::vector<std::string>* warnings,
                                             const ImportLimits& limits) {
    std::string text = readWhole(path, limits.maxFileBytes);
    return importText(std::move(text), warnings, std::filesystem::path(path).filename().string(), limits);
}

}  // namespace kelvo::io
