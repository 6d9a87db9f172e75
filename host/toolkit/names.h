// Names as people type them: the texts of labels, check boxes, buttons, list entries and
// filters match ignoring case, repeated blanks, a trailing colon, unit marks such as "(p)" or
// "(%)" and bracketed notes such as "[R]" or "[after OK]", as long as one candidate matches.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvo::toolkit {

// The loose form of a name: lower case, bracketed and parenthesised groups dropped (unless
// nothing else is left), colons dropped, blanks single, numbers without leading zeros.
// "Teeth  height(p):" -> "teeth height"; "Preset 05" -> "preset 5".
std::string looseName(const std::string& text);

// The positions of the candidates that `wanted` names: the candidates equal to it (blanks at the
// ends ignored) when there are any, else those whose loose forms are equal.
std::vector<std::size_t> matchNames(const std::string& wanted, const std::vector<std::string>& candidates);

// The candidate nearest to `wanted` by the edit distance of their loose forms, or "" when none
// is near enough to be what was meant.
std::string nearestName(const std::string& wanted, const std::vector<std::string>& candidates);

// The reason a name did not resolve, for an error message: `; did you mean "X"?` when a near
// candidate exists, otherwise "".
std::string didYouMean(const std::string& wanted, const std::vector<std::string>& candidates);

// `"a", "b" and "c"`: the names in quotes, for a message that lists several matches.
std::string quotedList(const std::vector<std::string>& names);

}  // namespace kelvo::toolkit
