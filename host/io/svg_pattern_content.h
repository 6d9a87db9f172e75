// The shapes of a pattern's tile, read with the same cascade and shapes as the drawing's art:
// each shape in the tile's content units (y down) with its solid paint.
#pragma once

#include "io/svg_paint_servers.h"
#include "io/svg_shapes.h"
#include "io/svg_style.h"
#include "io/svg_units.h"

namespace kelvo::io::svg {

// The reader PaintServers uses for the tiles of patterns. `cascade` and `shapes` must outlive it.
PaintServers::ContentReader patternContentReader(Cascade& cascade, Shapes& shapes, const Page& page);

}  // namespace kelvo::io::svg
