// What the import keeps without modeling it: which elements are definitions and which describe
// the document, an element's markup with the namespace declarations it needs, the inherited
// presentation properties its ancestors give it, and the attributes kept on modeled objects and
// on the root.
#pragma once

#include <pugixml.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace kelvo::io::svg {

// Elements that define something for others to use (gradients, patterns, clipping paths, masks,
// filters, markers, symbols, fonts, style sheets): kept in <defs> wherever they stood.
bool isDefinition(std::string_view kind);
// Children of the root that describe the document and draw nothing (title, metadata, scripts,
// animation): kept as children of the root. Elements of other vocabularies there are kept so too.
bool describesDocument(std::string_view kind);

// The element and its content as the parser read it, with the declarations of the namespaces it
// uses that its ancestors below the root make (the root's are kept with the document). Under a
// <use> (`copy`), ids are left out, so that a copy never repeats the id of what it copies.
std::string keptMarkup(const pugi::xml_node& node, bool copy = false);

// The inherited presentation properties that the ancestors of `node` declare in attributes or
// style attributes, the nearest winning, as attribute text (` font-size="12" fill="red"`).
std::string inheritedContext(const pugi::xml_node& node);

// The attributes of a modeled element that the document keeps and writes back: an editor's
// label, data-… (not our own), aria-…, role, lang. Empty for most elements.
std::vector<doc::KeptAttribute> keptAttributes(const pugi::xml_node& node);

// The root's attributes the document does not use: namespace declarations, prefixed attributes
// (an editor's), and its id; not width, height, viewBox, presentation attributes or our own.
std::vector<doc::KeptAttribute> rootAttributes(const pugi::xml_node& root);

// The node after `at` in document order within the subtree of `top` (depth first, without
// recursion), `at`'s children left out unless `descend`; a null node at the end.
pugi::xml_node nextInTree(pugi::xml_node at, const pugi::xml_node& top, bool descend = true);

// The markup of a copy of a kept element (the `copy`th, from 2): every id in it gets the suffix
// "-copyN", and the references inside it to those ids (url(#…), href="#…") follow, so that a
// duplicated element never repeats the id of the one it copies. Markup without ids comes back
// as it is.
std::string copyMarkup(const std::string& markup, int copy);

// The markup of a <use> of a <symbol> or <svg> among `definitions` (by id) written as the
// nested viewport it stands for: a group with the <use>'s attributes (its transform, inherited
// properties) around a translation to its x and y and an <svg> with the target's attributes,
// the <use>'s width and height where it gives them, and the target's content. For drawing by a
// renderer that neither sizes such a <use> nor clips a <symbol>; "" when `markup` is not one.
std::string useAsViewport(const std::string& markup, const std::map<std::string, const std::string*>& definitions);

// Whether a text needs the whitespace between its elements kept (text, foreign
// objects, xml:space): a quick look at the text that errs on the side of yes.
bool keepsWhitespace(std::string_view text);

}  // namespace kelvo::io::svg
