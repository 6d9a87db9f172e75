// A small plug-in built from the framework for the host's tests: one spin edit that the
// generator draws as a path, a real spin edit, a Preview check box and a failure code the
// generator returns on demand (or, for kCrashOnPurpose, a segmentation fault, for the studio's
// fault barrier).
#include <csignal>
#include <cstring>

#include "plugin.h"

namespace {

// The parameter block the framework stores for the probe; the static_assert pins seven 4-byte
// fields at 28 bytes, so a new field or a changed type fails the build. previewDrawn records
// whether the last preview build succeeded, and defaultsWritten counts calls to SetProbeDefaults.
struct ProbeParams {
    int32_t finalRun;
    int32_t previewDrawn;
    int32_t preview;
    int32_t length;
    float weight;
    int32_t failWith;
    int32_t defaultsWritten;
};
static_assert(sizeof(ProbeParams) == 28);

// When failWith holds this value BuildProbe raises SIGSEGV instead of returning it as a result.
constexpr int32_t kCrashOnPurpose = -11;

enum : int32_t { kPreviewBox = 3, kLengthBox = 4, kWeightBox = 5, kFailBox = 6, kLengthLabel = 100, kNestButton = 10 };

// Only preview, length and weight get defaults; failWith and the run flags are left as they are,
// and the counter grows on each call.
void SetProbeDefaults(ProbeParams& params) {
    params.preview = 1;
    params.length = 50;
    params.weight = 1.5f;
    params.defaultsWritten += 1;
}

// A true return from BeginGeneratorRun ends the run at once with the result it set. The path is a
// straight line: the first segment stays zeroed at the origin, the second has its anchor and both
// handles at (length, 0). The failure code is checked only after the path exists, so a failing run
// has still made art; the redraw happens only when finalRun is 0.
KvResult BuildProbe(ProbeParams& params) {
    KvResult result = kResultOk;
    if (BeginGeneratorRun(params, &result)) return result;
    KvArtHandle path = nullptr;
    KV_PROPAGATE(sArt->newArt(kArtKindPath, kPlaceAboveAll, nullptr, &path));
    KvPathSegment segments[2] = {};
    segments[1].anchor = segments[1].in = segments[1].out = KvRealPoint{static_cast<float>(params.length), 0};
    KV_PROPAGATE(sPath->setPathSegments(path, 0, 2, segments));
    if (params.failWith == kCrashOnPurpose) std::raise(SIGSEGV);
    if (params.failWith != 0) return params.failWith;
    if (params.finalRun == 0) sDocument->redrawDocument();
    return kResultOk;
}

// The ProbeParams pointer is the user data of the dialog that owns the item.
ProbeParams* paramsOf(KvItem item) { return static_cast<ProbeParams*>(sDialog->getUserData(sItem->getDialog(item))); }

// Any control change re-reads all four controls and clears finalRun, so the build redraws as a
// preview; previewDrawn is set before the build and reset to 0 if the build fails or Preview is
// off.
void OnProbeValueChanged(KvItem item, KvNotifier) {
    KvDialog dialog = sItem->getDialog(item);
    ProbeParams* params = paramsOf(item);
    params->finalRun = 0;
    params->preview = sItem->getBooleanValue(sDialog->getItem(dialog, kPreviewBox));
    params->length = sItem->getIntValue(sDialog->getItem(dialog, kLengthBox));
    params->weight = sItem->getRealValue(sDialog->getItem(dialog, kWeightBox));
    params->failWith = sItem->getIntValue(sDialog->getItem(dialog, kFailBox));
    if (params->preview == 0) {
        params->previewDrawn = 0;
        return;
    }
    params->previewDrawn = 1;
    if (BuildProbe(*params) != kResultOk) params->previewDrawn = 0;
}

// Each spin edit is 60 by 20 at x 100 and reports its changes to OnProbeValueChanged.
KvItem spinEdit(KvDialog dialog, int32_t id, int32_t top) {
    KvIntRect bounds{100, top, 160, top + 20};
    KvItem item = sDialog->createItem(dialog, id, kKvSpinEditType, &bounds, nullptr, nullptr);
    sItem->setUnits(item, 0);
    sItem->setNotifyProc(item, OnProbeValueChanged);
    return item;
}

KvResult InitProbeDialog(KvDialog dialog) {
    auto* params = static_cast<ProbeParams*>(sDialog->getUserData(dialog));
    KvIntRect bounds{10, 10, 90, 30};
    KvItem label = sDialog->createItem(dialog, kLengthLabel, kKvTextStaticType, &bounds, nullptr, nullptr);
    sItem->setText(label, "Length (p):");

    KvItem length = spinEdit(dialog, kLengthBox, 10);
    sItem->setMinIntValue(length, 0);
    sItem->setMaxIntValue(length, 500);
    sItem->setIntValue(length, params->length);

    KvItem weight = spinEdit(dialog, kWeightBox, 40);
    sItem->setPrecision(weight, 2);
    sItem->setMinRealValue(weight, 0);
    sItem->setMaxRealValue(weight, 10);
    sItem->setRealValue(weight, params->weight);

    // The failure box has no limits set, so any code, kCrashOnPurpose included, can be typed.
    KvItem fail = spinEdit(dialog, kFailBox, 70);
    sItem->setIntValue(fail, params->failWith);

    bounds = KvIntRect{10, 100, 120, 120};
    KvItem preview = sDialog->createItem(dialog, kPreviewBox, kKvTextCheckBoxType, &bounds, nullptr, nullptr);
    sItem->setText(preview, "Preview");
    sItem->setBooleanValue(preview, params->preview);
    sItem->setNotifyProc(preview, OnProbeValueChanged);

    bounds = KvIntRect{200, 10, 260, 30};
    KvItem ok = sDialog->createItem(dialog, 1, kKvTextPushButtonType, &bounds, nullptr, nullptr);
    sItem->setText(ok, "OK");
    sItem->setNotifyProc(ok, PassNotification);
    bounds = KvIntRect{200, 40, 260, 60};
    KvItem cancel = sDialog->createItem(dialog, 2, kKvTextPushButtonType, &bounds, nullptr, nullptr);
    sItem->setText(cancel, "Cancel");

    // Sending a change to the length box runs OnProbeValueChanged once, so the first preview is
    // drawn from the initial values; OK is disabled after that.
    sItem->sendNotify(length, kKvUserChangedNotifier);
    sItem->enable(ok, 0);
    return kResultOk;
}

KvResult EditParameters(KvFilterMessage* message) {
    return EditParametersWith<ProbeParams>(message, SetProbeDefaults, InitProbeDialog);
}

KvResult RunFilter(KvFilterMessage* message) { return RunFilterWith<ProbeParams>(message, BuildProbe); }

}  // namespace

const PluginDefinition kPluginDefinition = {
    kEdgesSuiteTable, kGlobalsSizeShort, "KV00_Probe", kMenuWhenDocumentOpenRule, EditParameters, RunFilter,
};
