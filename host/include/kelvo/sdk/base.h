/* Kelvo plug-in interface: basic types, handles and result codes.
 *
 * Everything that crosses the host/plug-in boundary is plain C: fixed-width integers, 32-bit
 * reals, opaque handles and structs of function pointers. Handles are never dereferenced by the
 * receiver of a call except where a header says so (memory handles are pointers to pointers).
 * The host validates every handle it receives: a stale, foreign or null handle yields
 * kResultBadHandle (or a null/zero value for operations that return a value), never a crash.
 *
 * The contract every suite function keeps unless its own comment says otherwise:
 * - Thread: every call, in both directions, happens on the host's one plug-in thread (the
 *   thread that sends the messages and runs dialogs); no function may be called from another
 *   thread, and none calls back on another thread. Calls may nest (a dialog's notifier runs
 *   inside modal), but never run at the same time.
 * - Ownership: the caller owns every pointer it passes; the host copies what it keeps (texts,
 *   styles, segments) before returning. Out-parameters belong to the caller. Handles the host
 *   returns stay valid until the object is disposed, undone or its document closed; the
 *   caller frees only what a comment says it must (memory handles, blocks).
 * - Codes: kResultOk (0) on success. kResultBadHandle for a stale, foreign or null handle;
 *   kResultBadParameter for a null out-parameter or input pointer, a value out of range or a
 *   non-finite number; kResultLayerLocked where art would go into a locked or hidden layer;
 *   kResultOutOfMemory when the host runs out of memory; kResultFailure for any other host
 *   failure. A failing call changes nothing and writes null or zero to its out-parameters.
 * - Text out: copied into the caller's buffer of `capacity` bytes, NUL-terminated and cut to
 *   capacity - 1 bytes; nothing is written for a capacity of 0 or less.
 * - Functions that return a value instead of a code give 0, null or -1 (as their comment says)
 *   for a bad handle. */
#ifndef KELVO_SDK_BASE_H
#define KELVO_SDK_BASE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Four-character code: the first character in the most significant byte. */
#define KV_FOURCC(a, b, c, d) \
    ((int32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
               ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

typedef int32_t KvResult;

/* Returns from the calling function with the result of `expr` when it is not kResultOk. */
#define KV_PROPAGATE(expr)                              \
    do {                                                \
        KvResult kvPropagated_ = (expr);                \
        if (kvPropagated_ != kResultOk) return kvPropagated_; \
    } while (0)

#define kResultOk ((KvResult)(0))
#define kResultCancelled ((KvResult)(KV_FOURCC('S', 'T', 'O', 'P')))    /* the user cancelled; never shown */
#define kResultSilent ((KvResult)(KV_FOURCC('S', '!', 'F', 'd')))       /* failure already dealt with; never shown */
#define kResultNoMemory ((KvResult)(KV_FOURCC('!', 'M', 'E', 'M')))     /* no parameter block */
#define kResultBadSelection ((KvResult)(KV_FOURCC('!', 's', 'e', 'l'))) /* the selection does not fit the command */
/* Host failures. */
#define kResultBadParameter ((KvResult)(KV_FOURCC('P', 'A', 'R', 'M'))) /* null pointer, value out of range, non-finite number */
#define kResultBadHandle ((KvResult)(KV_FOURCC('H', 'N', 'D', 'L')))    /* stale, foreign or null handle */
#define kResultSuiteMissing ((KvResult)(KV_FOURCC('S', 'U', 'I', 'T'))) /* no suite of that name and version */
#define kResultNotAcquired ((KvResult)(KV_FOURCC('N', 'A', 'C', 'Q')))  /* release of a suite that is not acquired */
#define kResultLayerLocked ((KvResult)(KV_FOURCC('S', 'E', 'G', 'M')))  /* the target layer is locked or hidden */
#define kResultTooManyPoints ((KvResult)(KV_FOURCC('N', 'E', 'S', 'S')))/* a path would exceed the segment limit */
#define kResultOutOfMemory ((KvResult)(-108))                           /* the host ran out of memory */
#define kResultFailure ((KvResult)(KV_FOURCC('F', 'A', 'I', 'L')))       /* any other host failure */

typedef struct KvPluginRefOpaque* KvPluginRef;
typedef struct KvArtOpaque* KvArtHandle;
typedef struct KvLayerOpaque* KvLayerHandle;
typedef struct KvSwatchListOpaque* KvSwatchList;
typedef struct KvSwatchOpaque* KvSwatchHandle;
typedef struct KvArtStyleOpaque* KvArtStyleHandle;
typedef struct KvSymbolOpaque* KvSymbolHandle;
typedef struct KvViewOpaque* KvViewHandle;
typedef struct KvFilterOpaque* KvFilterHandle;
typedef struct KvMenuItemOpaque* KvMenuItemHandle;
typedef struct KvDialogOpaque* KvDialog;
typedef struct KvItemOpaque* KvItem;
typedef struct KvListOpaque* KvList;
typedef struct KvEntryOpaque* KvEntry;
typedef struct KvNotifierOpaque* KvNotifier;
typedef struct KvTrackerOpaque* KvTracker;
typedef struct KvIconOpaque* KvIcon;

/* A memory handle is a pointer to a pointer to the block. The block never moves while the
 * handle lives, so callers may keep the address of its contents. */
typedef void** KvMemHandle;

typedef struct KvRealPoint { float x, y; } KvRealPoint;
/* Artwork rectangles: y grows upward, so top >= bottom. */
typedef struct KvRealRect { float left, top, right, bottom; } KvRealRect;
/* x' = a·x + c·y + tx, y' = b·x + d·y + ty */
typedef struct KvRealMatrix { float a, b, c, d, tx, ty; } KvRealMatrix;
typedef struct KvIntPoint { int32_t x, y; } KvIntPoint;
/* Dialog and view rectangles: y grows downward. */
typedef struct KvIntRect { int32_t left, top, right, bottom; } KvIntRect;

#ifdef __cplusplus
} /* extern "C" */

/* C++ spelling of KV_FOURCC for string literals: fourCharCode("!sel") == 0x2173656C. */
constexpr int32_t fourCharCode(const char (&code)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}
static_assert(fourCharCode("!sel") == 0x2173656C, "four-character codes put the first byte high");
#endif

#endif
