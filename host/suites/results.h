// The one place every failure the host reports passes through.
//
// Every result code a suite function hands to a plug-in goes through passResult (guarded()
// in host.h sends each one), and so does every failure the host cannot hand back: one thrown
// in a destructor or in a suite function that returns no code. To stop on any host failure,
// break on kelvo::host::passResult; to see them all, set KELVO_TRACE_RESULTS=1 in the
// environment and each code other than 0 is written to standard error with where it arose.
#pragma once

#include <string>

#include "kelvo/sdk/base.h"

namespace kelvo::host {

// Returns `code` unchanged. A code other than kResultOk goes to the observer, or to standard
// error when KELVO_TRACE_RESULTS is set; `where` (may be null) names the operation.
KvResult passResult(KvResult code, const char* where = nullptr) noexcept;

// The code for the exception being handled; call only inside a catch block.
// kResultOutOfMemory for std::bad_alloc, kResultFailure for anything else.
KvResult currentExceptionResult() noexcept;

// Sees every code other than kResultOk that passes (in place of the trace). Null removes it.
// Returns the observer it replaces. For tests and tools; set it from the plug-in thread.
using ResultObserver = void (*)(KvResult code, const char* where);
ResultObserver setResultObserver(ResultObserver observer) noexcept;

// "'HNDL'" for a four-character code of printable characters, the decimal number otherwise.
std::string resultText(KvResult code);

}  // namespace kelvo::host
