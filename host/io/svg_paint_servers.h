// Paint: a fill or stroke value (none, a colour, currentColor, or a url() reference to a
// gradient or pattern with its fallback), the gradients and patterns kept as document paint
// servers (each added once, with the gradients its href names), and the document colour a
// paint finally gets — where our own export's data-kelvo-fill / data-kelvo-stroke colour is
// trusted only while it still agrees with the colour shown.
#pragma once

#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "document/document.h"
#include "io/svg_source.h"

namespace kelvo::io::svg {

struct Paint {
    enum Kind { none, colour, server, currentColour };
    Paint() = default;
    explicit Paint(Kind k) : kind(k) {}
    Kind kind = colour;
    Rgb rgb{0, 0, 0};
    double alpha = 1;
    int reference = -1;  // paint server index
    int serverKind = doc::kGradient;
    bool boundingBoxUnits = false;  // the server is laid out on the shape's bounding box
    std::optional<Colour> fallback;  // the colour given after url(#…)
};

doc::Colour threeColour(const Rgb& rgb);

class PaintServers {
public:
    PaintServers(Source& source, doc::Document& document) : source_(source), document_(document) {}

    // A fill or stroke value; nullopt when it cannot be read.
    std::optional<Paint> paint(std::string_view text);
    // While off, a reference to a gradient or pattern reads as its fallback and adds no paint
    // server (art walked only for its bounds, whose markup is kept whole).
    void setAdding(bool adding) { adding_ = adding; }

    // The document colour of `paint` on `node`; `currentColour` is the color property there.
    // `exactAttribute` (data-kelvo-fill or data-kelvo-stroke) gives a four-colour or gray
    // colour back exactly when it shows as the paint's colour; a colour changed since our
    // export (in another editor) wins over it.
    doc::Colour documentColour(const Paint& paint, const Rgb& currentColour, const char* exactAttribute,
                               const pugi::xml_node& node) const;

    // Reads the shapes of a pattern's tile (the children of `holder`) for the pattern's typed
    // form; set by the importer, which has the cascade and the shapes. Without it a pattern's
    // tile is empty.
    using ContentReader = std::function<void(const pugi::xml_node& holder, std::vector<doc::PatternShape>& out)>;
    void setContentReader(ContentReader reader) { readContent_ = std::move(reader); }

private:
    int paintServer(const pugi::xml_node& element, std::string_view fallbackText);
    std::optional<doc::Gradient> gradient(pugi::xml_node element) const;
    std::optional<doc::Pattern> pattern(pugi::xml_node element) const;
    bool boundingBoxUnits(pugi::xml_node element) const;
    bool firstStopColour(const pugi::xml_node& element, Rgb& out, int depth) const;

    Source& source_;
    doc::Document& document_;
    std::unordered_map<std::string, int> servers_;
    bool adding_ = true;
    ContentReader readContent_;
};

}  // namespace kelvo::io::svg
