/*
 * Keeps the process-wide observer slot and the trace switch that passResult checks for each code
 * other than kResultOk. A set observer takes the place of the standard-error trace rather than
 * adding to it. resultText formats codes for that trace line. currentExceptionResult turns the
 * exception being handled into a code by rethrowing it.
 */
#include "suites/results.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace kelvo::host {

namespace {

std::atomic<ResultObserver> gObserver{nullptr};

bool tracing() {
    // The environment is read once, on the first failure traced, so later changes have no effect.
    // Any value whose first character is not '0' turns tracing on: "1" or "yes" enable it, while
    // "", "0" and "05" do not.
    static const bool enabled = [] {
        const char* value = std::getenv("KELVO_TRACE_RESULTS");
        return value != nullptr && *value != '\0' && *value != '0';
    }();
    return enabled;
}

}  // namespace

std::string resultText(KvResult code) {
    const auto bits = static_cast<uint32_t>(code);
    std::string text = "'";
    // Bytes are taken from the highest down. If any byte, a zero byte included, falls outside
    // printable ASCII, the whole code prints as a decimal number, so small codes such as -1 print
    // as numbers.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((bits >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) return std::to_string(code);
        text += c;
    }
    return text + "'";
}

KvResult passResult(KvResult code, const char* where) noexcept {
    if (code == kResultOk) return code;
    // The slot is loaded on each call, so an observer swapped in by setResultObserver applies from
    // the next failure on.
    if (ResultObserver observer = gObserver.load()) {
        observer(code, where);
    } else if (tracing()) {
        try {
            std::fprintf(stderr, "kelvo: host result %s%s%s\n", resultText(code).c_str(), where != nullptr ? " in " : "",
                         where != nullptr ? where : "");
        } catch (...) {
            // Only the trace line is lost; the code still goes back to the caller.
        }
    }
    return code;
}

KvResult currentExceptionResult() noexcept {
    try {
        // Rethrowing with no exception in flight calls std::terminate, so this is only usable
        // inside a catch block.
        throw;
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    } catch (...) {
        return kResultFailure;
    }
}

ResultObserver setResultObserver(ResultObserver observer) noexcept { return gObserver.exchange(observer); }

}  // namespace kelvo::host
