// How PDF and PNG output draw the opaque objects a document keeps (text, images, filters, masks,
// clipped content): librsvg draws each from one SVG document that holds them all.
#pragma once

#include <string>

#include "document/document.h"

namespace kelvo::io {

// An SVG document of the page's size (one user unit a point, y down) holding the root's kept
// attributes, every definition (kept markup, paint servers) and every opaque object of the
// document, each as it is written in SVG output, in a group named keptDrawingId(its id) that
// places it, without its opacity and blending mode.
std::string keptDrawingSvg(const doc::Document& document);
std::string keptDrawingId(doc::ArtId art);

// Whether the document shows kept elements that librsvg draws, and librsvg can be loaded: PDF
// output then goes through cairo.
bool drawsKeptElements(const doc::Document& document);

}  // namespace kelvo::io
