/*
 * Matches names the way a person types them against the texts of dialog items. A name is first
 * compared exactly, with only blanks at the ends ignored. Only when nothing matches that way is it
 * compared in its loose form, which drops brackets, colons, case, extra blanks and leading zeros.
 * nearestName and didYouMean build on looseName and an edit distance to suggest a candidate in
 * error messages. quotedList formats several matches for the same messages.
 */
#include "toolkit/names.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace kelvo::toolkit {

namespace {

std::string trimmed(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    // find_last_not_of cannot fail here, because at least one non-blank character exists.
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// Lower case with single blanks, ends trimmed; colons dropped.
std::string simplified(const std::string& text) {
    std::string result;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Colons are dropped wherever they appear, not only at the end, so "a:b" becomes "ab".
        if (c == ':') continue;
        if (std::isspace(u)) {
            // Any run of white space becomes a single blank, and leading white space produces none
            // because result is still empty.
            if (!result.empty() && result.back() != ' ') result.push_back(' ');
            continue;
        }
        result.push_back(static_cast<char>(std::tolower(u)));
    }
    while (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

// Levenshtein distance kept in a single row: `diagonal` holds the previous row's value at j - 1.
// Example: "kitten" to "sitting" gives 3.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string looseName(const std::string& text) {
    std::string kept;
    int depth = 0;
    for (char c : text) {
        // Brackets nest through one shared depth counter, so "(" may be closed by "]". Each
        // opening bracket leaves a blank, so "a(x)b" becomes "a b". A closing bracket at depth 0
        // is kept as an ordinary character.
        if (c == '(' || c == '[') {
            ++depth;
            kept.push_back(' ');
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0) {
            kept.push_back(c);
        }
    }
    std::string loose = simplified(kept);
    // When the name is nothing but brackets, such as "(%)", the text inside is kept instead of an
    // empty name.
    if (loose.empty()) loose = simplified(text);
    // Numbers without leading zeros: "Preset 05" is "preset 5".
    std::string result;
    for (std::size_t i = 0; i < loose.size(); ++i) {
        bool digit = std::isdigit(static_cast<unsigned char>(loose[i]));
        bool startsNumber = digit && (result.empty() || !std::isdigit(static_cast<unsigned char>(result.back())));
        // A zero is dropped only at the start of a number and only when another digit follows. So
        // "05" becomes "5", "007" becomes "7", and "0" and "10" stay as they are.
        if (startsNumber && loose[i] == '0' && i + 1 < loose.size() && std::isdigit(static_cast<unsigned char>(loose[i + 1])))
            continue;
        result.push_back(loose[i]);
    }
    return result;
}

std::vector<std::size_t> matchNames(const std::string& wanted, const std::vector<std::string>& candidates) {
    std::vector<std::size_t> exact, loose;
    const std::string plain = trimmed(wanted), wantedLoose = looseName(wanted);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Exact matches are collected even after loose ones were found, and any exact match
        // discards all loose ones.
        if (trimmed(candidates[i]) == plain) exact.push_back(i);
        else if (!wantedLoose.empty() && looseName(candidates[i]) == wantedLoose) loose.push_back(i);
    }
    return exact.empty() ? loose : exact;
}

std::string nearestName(const std::string& wanted, const std::vector<std::string>& candidates) {
    const std::string target = looseName(wanted);
    if (target.empty()) return "";
    std::string best;
    std::size_t bestScore = 0;
    for (const std::string& candidate : candidates) {
        const std::string loose = looseName(candidate);
        if (loose.empty()) continue;
        std::size_t distance = editDistance(target, loose);
        // A name typed in part (its start, or a few words of it) is near whatever its length.
        bool part = target.size() >= 3 && loose.find(target) != std::string::npos;
        // The allowed distance is at least 2, or a third of the shorter loose form. Two names of
        // 12 characters may differ in 4 edits.
        std::size_t limit = std::max<std::size_t>(2, std::min(target.size(), loose.size()) / 3);
        if (!part && distance > limit) continue;
        // Partial matches are scored by a quarter of their distance so they compete with close
        // typos. Ties keep the earlier candidate.
        std::size_t score = part ? distance / 4 : distance;
        if (best.empty() || score < bestScore) best = trimmed(candidate), bestScore = score;
    }
    return best;
}

std::string didYouMean(const std::string& wanted, const std::vector<std::string>& candidates) {
    std::string nearest = nearestName(wanted, candidates);
    return nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?";
}

std::string quotedList(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last pair is joined by " and " and the others by ", ", so two names read "a" and
        // "b".
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += "\"" + trimmed(names[i]) + "\"";
    }
    return text;
}

}  // namespace kelvo::toolkit
