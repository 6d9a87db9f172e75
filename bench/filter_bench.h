// A filter plug-in loaded through the real loader into a real host, for benchmarks: a driver
// stands in for the user, running the benchmark's work in the filter's main dialog and
// confirming the host's own dialogs (About, error). Each filter's benchmark keeps only its
// settings, seed and counters.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "io/io.h"
#include "loader/loader.h"
#include "suites/host.h"
#include "toolkit/toolkit.h"

namespace kelvo::bench {

using toolkit::Action;
// Runs while the main dialog is open; returning with the dialog open confirms it (OK).
using Work = std::function<void(toolkit::Toolkit&, toolkit::Dialog&)>;

// The resource id of every filter's main dialog.
inline constexpr int32_t kMainDialogId = 16100;

// ---- The user's actions, by item id or text.
inline Action set(const char* item, const char* value) { return Action::make(Action::Kind::setValue, item, value); }
inline Action check(const char* item) { return Action::make(Action::Kind::check, item); }
inline Action choose(const char* list, const char* entry) { return Action::make(Action::Kind::choose, list, entry); }
inline Action click(const char* item) { return Action::make(Action::Kind::click, item); }
inline Action cancel() { return Action::make(Action::Kind::cancel); }

class FilterBench {
private:
    // Works the main dialog with `work`; the host's own dialogs are confirmed. An action the
    // dialog refuses cancels it and skips the benchmark.
    class Driver : public toolkit::Driver {
    public:
        explicit Driver(benchmark::State& state) : state_(state) {}
        Work work;
        void run(toolkit::Toolkit& kit, toolkit::Dialog& dialog) override {
            if (dialog.resourceId != kMainDialogId || !work) {
                kit.perform(dialog, Action::make(Action::Kind::ok));
                return;
            }
            try {
                work(kit, dialog);
            } catch (const std::exception& refused) {
                if (!state_.error_occurred()) state_.SkipWithError(refused.what());
                if (!dialog.ended()) kit.perform(dialog, cancel());
            }
        }
        void alert(const std::string&) override {}

    private:
        benchmark::State& state_;
    };

    void skip(const std::string& reason) {
        if (!state_.error_occurred()) state_.SkipWithError(reason.c_str());
    }

    benchmark::State& state_;
    Driver driver_;  // before the host, which holds it until the host is gone

public:
    host::Host host;
    host::Loader loader{host};
    host::FilterRecord* filter = nullptr;

    // Loads and starts the plug-in `name` (its resource file without ".json") with the host's
    // draws seeded by `seed`. A plug-in that does not start skips the benchmark with the reason;
    // `filter` is then null and every dialog below is a no-op.
    FilterBench(benchmark::State& state, const std::string& name, uint64_t seed) : state_(state), driver_(state) {
        host.seed(seed);
        host.toolkit().setDriver(&driver_);
        try {
            if (loader.start(loader.add(std::filesystem::path(KELVO_PLUGIN_DIR) / (name + ".json"))) == kResultOk)
                filter = host.filterNamed(name);
        } catch (const std::exception& failure) {
            skip(failure.what());
            return;
        }
        if (filter == nullptr) skip(name + " did not start");
    }
    ~FilterBench() { host.toolkit().setDriver(nullptr); }
    FilterBench(const FilterBench&) = delete;
    FilterBench& operator=(const FilterBench&) = delete;

    doc::Document& document() { return host.document(); }

    // Get Parameters: opens the main dialog, applies `settings`, then runs `work` in it. Returns
    // the dialog's result (kResultCancelled when `work` cancels it). A dialog that never opens,
    // or an action it refuses, skips the benchmark.
    KvResult inDialog(const std::vector<Action>& settings, const Work& work = {}) {
        if (filter == nullptr) return kResultCancelled;
        bool opened = false;
        driver_.work = [&](toolkit::Toolkit& kit, toolkit::Dialog& dialog) {
            opened = true;
            for (const Action& action : settings) kit.perform(dialog, action);
            if (work) work(kit, dialog);
        };
        const KvResult result = loader.getParameters(*filter);
        driver_.work = nullptr;
        if (!opened) skip("the dialog did not open");
        return result;
    }

    // One use of the filter: the dialog with `settings`, confirmed, then Go. Anything but
    // success skips the benchmark.
    void use(const std::vector<Action>& settings) {
        const KvResult dialog = inDialog(settings);
        if (filter == nullptr || state_.error_occurred()) return;
        if (dialog != kResultOk || loader.go(*filter) != kResultOk) skip("the filter did not draw");
    }

    // Times preview runs: `settings`, then one click on `button` (Tumble or Shuffle: its notifier
    // reads the items back, undoes the last preview and draws again) per iteration. `measure`
    // reads the drawing the last run left; the dialog is cancelled after it.
    void timePreviews(const std::vector<Action>& settings, const char* button,
                      const std::function<void()>& measure = {}) {
        inDialog(settings, [&](toolkit::Toolkit& kit, toolkit::Dialog& dialog) {
            const Action press = click(button);
            for (auto _ : state_) kit.perform(dialog, press);
            if (measure) measure();
            kit.perform(dialog, cancel());
        });
    }

    // Times the SVG export of the document; returns the size of one export in bytes.
    std::size_t timeSvgExport() {
        std::size_t bytes = 0;
        for (auto _ : state_) {
            const std::string svg = io::exportSvg(host.document());
            bytes = svg.size();
            benchmark::DoNotOptimize(svg.data());
        }
        return bytes;
    }

    // The document's paths, and their segments.
    std::size_t paths() {
        std::size_t count = 0;
        host.document().forEach([&](const doc::Art& art) { count += art.kind == doc::ArtKind::path; });
        return count;
    }
    std::size_t segments() {
        std::size_t count = 0;
        host.document().forEach([&](const doc::Art& art) { count += art.segments.size(); });
        return count;
    }

};

}  // namespace kelvo::bench
