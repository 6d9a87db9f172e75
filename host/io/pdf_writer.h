// PDF written directly, without cairo: one page in points, path operators in artwork
// coordinates (PDF space is y up from the bottom left of the page, as artwork is), each colour in
// the device space of its kind (four-colour DeviceCMYK, three-colour DeviceRGB, gray
// DeviceGray), opacity and blending modes through graphics state dictionaries, and a
// transparency group wherever an object's opacity or mode applies to more than one paint.
#pragma once

#include <string>

#include "document/document.h"
#include "io/io.h"

namespace kelvo::io {

// False when some painted colour is a gradient or pattern, or the document shows kept elements
// librsvg draws, which this writer does not draw; exportPdf then draws through cairo.
bool pdfWriterCanDraw(const doc::Document& document);

// The PDF of the document (see exportPdf); content streams compressed. The sink form hands it
// over in pieces as it is written, so that the page's content is never held whole.
std::string writePdf(const doc::Document& document);
void writePdf(const doc::Document& document, const Sink& sink);

}  // namespace kelvo::io
