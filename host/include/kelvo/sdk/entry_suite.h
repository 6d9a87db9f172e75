/* Kelvo plug-in interface: "ADM Entry Suite" 2: popup list entries. */
#ifndef KELVO_SDK_ENTRY_SUITE_H
#define KELVO_SDK_ENTRY_SUITE_H

#include "kelvo/sdk/base.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kKvEntrySuite "ADM Entry Suite"
#define kKvEntrySuiteVersion 2

typedef struct KvEntrySuite {
    /* The entry's text, copied; getText copies it out, truncated to capacity - 1. */
    KvResult (*setText)(KvEntry entry, const char* text);
    KvResult (*getText)(KvEntry entry, char* outText, int32_t capacity);
    /* The entry's identifier (0 until set); getId gives 0 for a
     * stale entry. */
    KvResult (*setId)(KvEntry entry, int32_t id);
    int32_t (*getId)(KvEntry entry);
    /* select 1 makes the entry the list's active one (deselecting the others). */
    KvResult (*select)(KvEntry entry, int32_t selected);
    /* Non-zero for the list's active entry; 0 for a stale one. */
    int32_t (*isSelected)(KvEntry entry);
    /* The entry's position in its list from 0; -1 for a stale entry. */
    int32_t (*getIndex)(KvEntry entry);
} KvEntrySuite;

#ifdef __cplusplus
}
#endif

#endif
