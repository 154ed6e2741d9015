// The history's figures over generated daily scans (depth 100, full result lists):
//   - a year of 10 sites x 4 keywords x 8 engines on disk (goal < 300 MB), and the time each
//     pair's append takes;
//   - opening the History window for one keyword with 3 years x 8 engines (goal < 150 ms);
//   - CSV export of 1,000,000 history rows (goal < 3 s).
// The history's share of a cached depth-200 walk is measured beside the walk, in bench/scan.

#include "HistoryGenerator.h"

#include "history/CsvExport.h"
#include "history/HistoryWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <memory>

using namespace quorvia;
using namespace quorvia::bench;

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// QUORVIA_BENCH_KEEP names a folder where the generated histories stay between runs (each is
// made only when missing there), to spare the minutes of generating while tuning the reading.
std::string PathOf(const char* name) {
    const QByteArray kept = qgetenv("QUORVIA_BENCH_KEEP");
    return (kept.isEmpty() ? Folder().path().toStdString() : kept.toStdString()) + "/" + name;
}

// The history at path, generated when the file is not there yet.
std::unique_ptr<THistoryStore> KeptHistory(const char* name, const THistoryShape& shape) {
    const std::string path = PathOf(name);
    const bool made = std::filesystem::exists(path);
    auto store = std::make_unique<THistoryStore>(path, nullptr);
    if (!made)
        GenerateHistory(*store, shape);
    return store;
}

void BM_GenerateYear(benchmark::State& state) {
    const std::string path = PathOf("year.db");
    for (auto _ : state) {
        std::filesystem::remove(path);
        const auto start = std::chrono::steady_clock::now();
        long checks = 0;
        {
            THistoryStore store(path, nullptr);
            checks = GenerateHistory(store, THistoryShape{});
        } // closing folds the write-ahead log into the file
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["checks"] = double(checks);
        state.counters["append_us_per_pair"] = seconds * 1e6 / double(checks);
        state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
    }
}

THistoryStore& ThreeYears() {
    static std::unique_ptr<THistoryStore> store =
        KeptHistory("three-years.db", {.sites = 1, .keywords = 1, .engines = 8, .days = 3 * 365});
    return *store;
}

void BM_OpenHistoryWindow(benchmark::State& state) {
    THistoryStore& store = ThreeYears();
    // As a user meets it: the window made for a grid row (here the last engine's, so the
    // competitors follow another engine than the first), shown and drawn once.
    for (auto _ : state) {
        THistoryWindow window(nullptr, store, SiteName(0), KeywordText(0), EngineName(7),
                              Date(2026, 12, 10));
        window.show();
        benchmark::DoNotOptimize(window.grab());
    }
}

void BM_ExportMillionRows(benchmark::State& state) {
    // 40 sites x 4 keywords x 8 engines x 782 days: 1,000,960 checks, a row each.
    static std::unique_ptr<THistoryStore> store =
        KeptHistory("million.db", {.sites = 40, .days = 782, .listsKept = false});
    const std::string csv = PathOf("history.csv");
    long rows = 0;
    for (auto _ : state) {
        ExportHistoryCsv(*store, std::nullopt, csv);
        state.PauseTiming();
        rows = 0;
        store->ForEachRow(std::nullopt, [&](const THistoryRow&) { ++rows; });
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["csv_MB"] = double(std::filesystem::file_size(csv)) / 1e6;
}

} // namespace

BENCHMARK(BM_GenerateYear)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_OpenHistoryWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportMillionRows)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
