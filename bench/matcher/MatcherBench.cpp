// Times our matcher against PCRE2 on the searches a scan makes. First on made-up input against
// the interpreter: stepping a result pattern through a 200 KB page of 100 results, one
// next-page search over that page, a lazy next-page search over the same page without a next
// link (the last page of every walk), and the two address patterns over 1,000 result
// snippets. Then every pattern of the shipped definitions (data/engines) finding all its
// matches over saved result pages, against the interpreter and the JIT:
//
//   bench_matcher [benchmark flags] [folder of pages]
//
// The folder defaults to the project's sample pages; a page belongs to the definition its file
// name begins with ("bing-2025.html": bing.txt). For medians over runs under a busy machine:
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineDefinition.h"
#include "engine/EngineSource.h"
#include "engine/TRegExpr.h"

namespace {

// Page, LastPage and Snippets build the made-up inputs once, on first use, and eight fixed
// benchmarks run the same searches through TRegExpr and through a thin PCRE2 wrapper that
// translates our dialect. main then loads one case for every non-empty pattern of each engine
// definition that has saved pages, counts our matches as the reference figure, and registers three
// benchmarks per case. RatioReporter records each run's CPU time by name and prints the ratio
// tables once all have run. The cases vector must outlive the run, because the registered lambdas
// hold references into it. kResultPattern has no metacharacters, so it is a plain literal search.
const char* const kResultPattern = "<li class=\"res\"><h3><a href=\"";
// Group 1 is the next link's href. NextPageOurs checks it against the one Page writes at its very
// end, so a search has to pass nearly the whole page first.
const char* const kNextPattern = "<a class=\"next\" href=\"([^\"]*)\">";
// The dot takes line breaks, so on LastPage each try at an href start grows the lazy group to the
// page's end without meeting ">Next". The failing search therefore costs roughly one pass to the
// end per href on the page.
const char* const kLazyNextPattern = "href=\"(.*?)\">Next";
// Both address patterns are case-insensitive. The absolute one needs an FTP or HTTP scheme and the
// bare one any dotted name. Each takes an optional path through nested repeats, which give a
// backtracking matcher many ways to split it.
const char* const kAbsolutePattern =
    "(?i)(FTP|HTTP)://([_a-z\\d\\-]+(\\.[_a-z\\d\\-]+)+)((/[_a-z\\?\\=\\%\\&\\d\\-\\\\\\./~]+)+)*";
const char* const kBarePattern =
    "(?i)([_a-z\\d\\-]+(\\.[_a-z\\d\\-]+)+)((/[_a-z\\?\\=\\%\\&\\d\\-\\\\\\./~]+)+)*";

std::string Snippet(int i) {
    const std::string host = "www.site" + std::to_string(i) + ".example.com";
    std::string s = "http://\">Result <b>number</b> " + std::to_string(i) + "</a></h3>";
    s += "<div class=\"abs\">Some words about <b>widgets</b> and gadgets, &nbsp;with prices "
         "and reviews; see also the shop. Lorem ipsum dolor sit amet, consectetur adipiscing "
         "elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.</div>";
    s += "<cite>" + host + "/dir/page" + std::to_string(i) + ".html?x=1&amp;y=2</cite>";
    s += "<a href=\"http://" + host + "/dir/page" + std::to_string(i) +
         ".html\" class=\"more\">More</a> <span>Cached - Similar pages</span></li>\n";
    return s;
}

// A result page of about 200 KB: a head full of markup, then 100 results padded to size.
const std::string& Page() {
    // Built once, on the first call: 200 comment lines inside <style>, then 100 results each
    // followed by the same 21 related-link lines of padding, then the navigation with the only
    // Next link.
    static const std::string page = [] {
        std::string p = "<html><head><title>results</title><style>";
        for (int i = 0; i < 200; ++i)
            p += "<!-- .c" + std::to_string(i) + " { color: #333; margin: 0 } -->\n";
        p += "</style></head><body><ul>\n";
        std::string pad;
        for (int i = 0; i < 21; ++i)
            pad += "<span class=\"x\"><a href=\"/related?q=" + std::to_string(i) +
                   "\">related</a></span> <i>info</i>\n";
        // Every result starts with the exact kResultPattern text and the padding holds no <li>.
        // Stepping therefore finds exactly 100 matches, the count both step benchmarks demand.
        for (int i = 0; i < 100; ++i)
            p += std::string(kResultPattern) + Snippet(i).substr(7) + pad;
        p += "</ul><div class=\"nav\"><a href=\"/s?q=a\">1</a> <a class=\"next\" "
             "href=\"/s?q=widgets&amp;start=10\">Next</a></div></body></html>\n";
        return p;
    }();
    return page;
}

// The same page as the last of a walk shows it: no next link.
const std::string& LastPage() {
    static const std::string page = [] {
        std::string p = Page();
        // rfind hits the navigation's link. 10 is the length of ">Next</a>", which is swapped for
        // a string of the same length, so no Next text is left for the lazy pattern to reach.
        const std::size_t next = p.rfind("\">Next</a>");
        return p.replace(next, 10, "\">Last</a>");
    }();
    return page;
}

const std::vector<std::string>& Snippets() {
    static const std::vector<std::string> snippets = [] {
        std::vector<std::string> s;
        for (int i = 0; i < 1000; ++i)
            s.push_back(Snippet(i));
        return s;
    }();
    return snippets;
}

// Our dialect in PCRE2's words: the dot takes line breaks unless told otherwise, "$" is the
// text's end (or a line's under m), and our "\Z" is PCRE2's "\z".
std::string ForPcre(const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        out += pattern[i];
        if (pattern[i] == '\\' && i + 1 < pattern.size())
            out += pattern[++i] == 'Z' ? 'z' : pattern[i];
    }
    return out;
}

// Holds a compiled PCRE2 pattern and its match data, owned and freed together. Copying is deleted
// because two copies would free the same pointers twice. Mode::Jit adds a full JIT compile, so the
// same Find then runs on the JIT.
class Pcre {
public:
    enum class Mode { Interpreter, Jit };

    explicit Pcre(const std::string& pattern, Mode mode = Mode::Interpreter) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        const std::string translated = ForPcre(pattern);
        // DOTALL and DOLLAR_ENDONLY supply the dot and $ rules that ForPcre leaves to flags. The
        // error code and offset are not read; a failure only throws, naming the untranslated
        // pattern.
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                              PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
        if (!code_)
            throw std::runtime_error("pcre2_compile failed on " + pattern);
        if (mode == Mode::Jit && pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) != 0)
            throw std::runtime_error("pcre2_jit_compile failed on " + pattern);
        // Sized from the pattern's own group count and reused by every Find, which overwrites its
        // offsets on each call.
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    Pcre(const Pcre&) = delete;
    Pcre& operator=(const Pcre&) = delete;
    ~Pcre() {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    // Start of the match at or after `from`, or -1.
    long Find(const std::string& text, std::size_t from, std::size_t& end) {
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   from, 0, data_, nullptr);
        // Any negative code, whether no match or an error such as a start offset past the text,
        // gives -1 and leaves end as it was.
        if (rc < 0)
            return -1;
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
        end = ov[1];
        return long(ov[0]);
    }

private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* data_ = nullptr;
};

// Steps with FindFirst and FindNext over the page. Any count but 100 marks the run with an error,
// which RatioReporter lists as failed and keeps out of the ratios.
void StepResultsOurs(benchmark::State& state) {
    quorvia::TRegExpr re(kResultPattern);
    for (auto _ : state) {
        int n = 0;
        for (bool f = re.FindFirst(Page()); f; f = re.FindNext())
            ++n;
        if (n != 100)
            state.SkipWithError("wrong count");
    }
}
void StepResultsPcre(benchmark::State& state) {
    Pcre re(kResultPattern);
    for (auto _ : state) {
        int n = 0;
        std::size_t end = 0;
        // Each search resumes at the previous match's end. end is both read and written, which
        // works because from is taken by value before Find updates it. This pattern never matches
        // empty, so no extra step past an empty match is needed.
        for (long at = re.Find(Page(), 0, end); at >= 0; at = re.Find(Page(), end, end))
            ++n;
        if (n != 100)
            state.SkipWithError("wrong count");
    }
}
void NextPageOurs(benchmark::State& state) {
    quorvia::TRegExpr re(kNextPattern);
    for (auto _ : state)
        if (!re.FindFirst(Page()) || re.Match(1) != "/s?q=widgets&amp;start=10")
            state.SkipWithError("no next page");
}
void NextPagePcre(benchmark::State& state) {
    Pcre re(kNextPattern);
    // end is passed only because Find's signature needs it; its value is not read.
    std::size_t end = 0;
    for (auto _ : state)
        if (re.Find(Page(), 0, end) < 0)
            state.SkipWithError("no next page");
}
// Passes only when the search over LastPage fails, the slow failing case described at
// kLazyNextPattern.
void NoNextPageOurs(benchmark::State& state) {
    quorvia::TRegExpr re(kLazyNextPattern);
    for (auto _ : state)
        if (re.FindFirst(LastPage()))
            state.SkipWithError("a next page found");
}
void NoNextPagePcre(benchmark::State& state) {
    Pcre re(kLazyNextPattern);
    std::size_t end = 0;
    for (auto _ : state)
        if (re.Find(LastPage(), 0, end) >= 0)
            state.SkipWithError("a next page found");
}
// Each iteration runs both patterns once over each of the 1,000 snippets, 2,000 searches in all,
// with DoNotOptimize keeping the results. PrintMadeUp divides the time by 1,000 for a per-snippet
// figure.
void AddressesOurs(benchmark::State& state) {
    quorvia::TRegExpr absolute(kAbsolutePattern), bare(kBarePattern);
    for (auto _ : state)
        for (const std::string& s : Snippets()) {
            benchmark::DoNotOptimize(absolute.FindFirst(s));
            benchmark::DoNotOptimize(bare.FindFirst(s));
        }
}
void AddressesPcre(benchmark::State& state) {
    Pcre absolute(kAbsolutePattern), bare(kBarePattern);
    std::size_t end = 0;
    for (auto _ : state)
        for (const std::string& s : Snippets()) {
            benchmark::DoNotOptimize(absolute.Find(s, 0, end));
            benchmark::DoNotOptimize(bare.Find(s, 0, end));
        }
}

// Registered under their function names, which are the names PrintMadeUp looks up in the
// reporter's times.
BENCHMARK(StepResultsOurs);
BENCHMARK(StepResultsPcre);
BENCHMARK(NextPageOurs);
BENCHMARK(NextPagePcre);
BENCHMARK(NoNextPageOurs);
BENCHMARK(NoNextPagePcre);
BENCHMARK(AddressesOurs);
BENCHMARK(AddressesPcre);

// One pattern of a shipped definition and the saved pages of its engine.
struct RealCase {
    // The definition file's stem, such as bing for bing.txt. It is matched against page file names
    // and used in benchmark names.
    std::string engine;
    // One of the five pattern kinds listed in LoadRealCases.
    std::string label;
    std::string pattern;
    std::vector<std::string> pages; // each cut at its first NUL, as our matcher reads it
    int matches = 0;                // all matches over all pages, as ours finds them
};

// Counts every match on each page with FindFirst, then FindNext, and sums the counts over the
// pages.
int CountOurs(quorvia::TRegExpr& re, const std::vector<std::string>& pages) {
    int n = 0;
    for (const std::string& page : pages)
        for (bool f = re.FindFirst(page); f; f = re.FindNext())
            ++n;
    return n;
}

// Steps as FindNext does: from the end of the last match, one further after an empty one.
int CountPcre(Pcre& re, const std::vector<std::string>& pages) {
    int n = 0;
    for (const std::string& page : pages) {
        std::size_t end = 0;
        for (long at = re.Find(page, 0, end); at >= 0;
             at = end > page.size() ? -1 : re.Find(page, end, end)) {
            ++n;
            // After an empty match, at equals end and the next search starts one character
            // further. For example, an empty match at 5 leaves end at 5, which is bumped to 6. An
            // empty match at the page's end makes end size+1, which ends the loop.
            end += std::size_t(at) == end;
        }
    }
    return n;
}

// Reads the whole file as bytes. With no NUL in it, find gives npos and substr keeps the whole
// text.
std::string ReadPage(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string page{std::istreambuf_iterator<char>(in), {}};
    return page.substr(0, page.find('\0'));
}

// Sorting both listings fixes the order of cases, and so the order of registration and of the
// printed tables, whatever order the directory yields. A definition takes a page named exactly
// after it or starting with its name and a dash, so bing takes bing.html and bing-2025.html but
// not bingo.html. A definition with no page gives no case.
std::vector<RealCase> LoadRealCases(const std::filesystem::path& pageFolder) {
    namespace fs = std::filesystem;
    std::vector<fs::path> definitions, pages;
    for (const auto& entry : fs::directory_iterator(QUORVIA_ENGINE_SOURCES))
        if (entry.path().extension() == ".txt")
            definitions.push_back(entry.path());
    for (const auto& entry : fs::directory_iterator(pageFolder))
        if (entry.path().extension() == ".html")
            pages.push_back(entry.path());
    std::sort(definitions.begin(), definitions.end());
    std::sort(pages.begin(), pages.end());

    std::vector<RealCase> cases;
    for (const fs::path& definition : definitions) {
        const std::string engine = definition.stem().string();
        std::vector<std::string> texts;
        for (const fs::path& page : pages) {
            const std::string stem = page.stem().string();
            if (stem == engine || stem.starts_with(engine + "-"))
                texts.push_back(ReadPage(page));
        }
        if (texts.empty())
            continue;
        // Each record gives up to five cases, one per non-empty pattern, and each case holds its
        // own copy of the engine's page texts.
        for (const quorvia::TEngineRecord& record :
             quorvia::ReadEngineSource(definition.string())) {
            const quorvia::DefinitionParts parts = quorvia::SplitDefinition(record);
            const std::pair<const char*, const std::string*> patterns[] = {
                {"result", &parts.resultPattern},          {"next page", &parts.nextPagePattern},
                {"next form", &parts.nextFormPattern},     {"no results", &parts.noResultsPattern},
                {"result link", &parts.resultLinkPattern},
            };
            for (const auto& [label, pattern] : patterns)
                if (!pattern->empty())
                    cases.push_back({engine, label, *pattern, texts});
        }
    }
    return cases;
}

// The key shared by registration and the reporter, for example Real/bing/next page/jit.
std::string CaseName(const RealCase& c, const char* matcher) {
    return "Real/" + c.engine + "/" + c.label + "/" + matcher;
}

// Our matcher, PCRE2's interpreter and its JIT side by side for every case.
void RegisterRealCases(std::vector<RealCase>& cases) {
    // The lambdas capture c by reference, so the vector must stay unchanged and alive until
    // RunSpecifiedBenchmarks returns, as it does in main.
    for (RealCase& c : cases) {
        quorvia::TRegExpr counted(c.pattern);
        // Our count is taken once, outside timing, and is the figure each PCRE2 run must
        // reproduce; our own runs are not checked against anything.
        c.matches = CountOurs(counted, c.pages);
        benchmark::RegisterBenchmark(CaseName(c, "ours").c_str(), [&c](benchmark::State& state) {
            quorvia::TRegExpr re(c.pattern);
            for (auto _ : state)
                benchmark::DoNotOptimize(CountOurs(re, c.pages));
        });
        // The interpreter and the JIT each get a benchmark, making three per case with ours.
        for (const Pcre::Mode mode : {Pcre::Mode::Interpreter, Pcre::Mode::Jit}) {
            const char* matcher = mode == Pcre::Mode::Jit ? "jit" : "pcre";
            benchmark::RegisterBenchmark(
                CaseName(c, matcher).c_str(), [&c, mode](benchmark::State& state) {
                    Pcre re(c.pattern, mode);
                    // A differing count marks the run as failed, so its time is left out of the
                    // tables.
                    for (auto _ : state)
                        if (CountPcre(re, c.pages) != c.matches)
                            state.SkipWithError("PCRE2 finds a different number of matches");
                });
        }
    }
}

// Collects the CPU time of each benchmark (the median when repeated) to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(const std::vector<RealCase>& cases, std::string pageFolder)
        : cases_(cases), pageFolder_(std::move(pageFolder)) {}

    // Prints as the console reporter does, then records each run by name. An errored run goes to
    // failed_. A plain iteration's CPU time is kept until a median for that name arrives, which
    // replaces it and stops later iterations from overwriting it. Times are per iteration in the
    // run's unit, nanoseconds here since no unit is set.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.error_occurred)
                failed_.push_back(name);
            else if (r.run_type == Run::RT_Iteration && !medians_.count(name))
                times_[name] = r.GetAdjustedCPUTime();
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times_[name] = medians_[name] = r.GetAdjustedCPUTime();
        }
    }
    // Runs after every benchmark has finished, so the tables see all times; the failed names are
    // printed last.
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintMadeUp();
        PrintReal();
        for (const std::string& name : failed_)
            std::printf("FAILED: %s\n", name.c_str());
    }

private:
    // A run that flags filtered out, or that failed, has no time here, and any row needing it is
    // skipped.
    bool Have(const std::string& name) const { return times_.count(name) > 0; }

    void PrintMadeUp() {
        struct Row {
            const char* label;
            const char* ours;
            const char* pcre;
            double inputs;
        };
        // inputs divides an iteration's time into a per-input figure. For example, AddressesOurs
        // at 80,000 ns per iteration over 1,000 snippets prints 80 ns.
        const Row rows[] = {
            {"step result pattern, per 200 KB page", "StepResultsOurs", "StepResultsPcre", 1},
            {"next-page pattern, per 200 KB page", "NextPageOurs", "NextPagePcre", 1},
            {"lazy next-page pattern, no next link", "NoNextPageOurs", "NoNextPagePcre", 1},
            {"two address patterns, per snippet", "AddressesOurs", "AddressesPcre", 1000},
        };
        std::printf("\n%-40s %12s %12s %8s\n", "input", "ours", "PCRE2", "ratio");
        for (const Row& row : rows) {
            if (!Have(row.ours) || !Have(row.pcre))
                continue;
            const double ours = times_[row.ours] / row.inputs;
            const double pcre = times_[row.pcre] / row.inputs;
            // A ratio above 1 means ours took longer than PCRE2's interpreter.
            std::printf("%-40s %10.0fns %10.0fns %8.2f\n", row.label, ours, pcre, ours / pcre);
        }
    }

    // Per pattern, then per engine over all its patterns: microseconds for all matches over
    // all the engine's pages, and ours as a multiple of the interpreter's and the JIT's time.
    void PrintReal() {
        std::printf("\nshipped patterns over %s (times in us for all pages)\n",
                    pageFolder_.c_str());
        std::printf("%-11s %-12s %5s %7s %10s %10s %10s %8s %8s\n", "engine", "pattern", "pages",
                    "matches", "ours", "PCRE2", "JIT", "/PCRE2", "/JIT");
        struct Sum {
            double ours = 0, pcre = 0, jit = 0;
        };
        // A std::map, so the summary table comes out ordered by engine name.
        std::map<std::string, Sum> engines;
        for (const RealCase& c : cases_) {
            const std::string ours = CaseName(c, "ours"), pcre = CaseName(c, "pcre"),
                              jit = CaseName(c, "jit");
            // A case is shown only when all three of its runs have times.
            if (!Have(ours) || !Have(pcre) || !Have(jit))
                continue;
            // Converts nanoseconds to microseconds.
            const double o = times_[ours] / 1e3, p = times_[pcre] / 1e3, j = times_[jit] / 1e3;
            std::printf("%-11s %-12s %5zu %7d %10.1f %10.1f %10.1f %8.2f %8.2f\n", c.engine.c_str(),
                        c.label.c_str(), c.pages.size(), c.matches, o, p, j, o / p, o / j);
            Sum& sum = engines[c.engine];
            sum.ours += o;
            sum.pcre += p;
            sum.jit += j;
        }
        std::printf("\n%-11s %10s %10s %10s %8s %8s\n", "engine", "ours", "PCRE2", "JIT", "/PCRE2",
                    "/JIT");
        for (const auto& [engine, sum] : engines)
            std::printf("%-11s %10.1f %10.1f %10.1f %8.2f %8.2f\n", engine.c_str(), sum.ours,
                        sum.pcre, sum.jit, sum.ours / sum.pcre, sum.ours / sum.jit);
    }

    // Held by reference, so the vector in main must outlive the reporter.
    const std::vector<RealCase>& cases_;
    std::string pageFolder_;
    // Maps each run name to its CPU time per iteration, or to the median when repetitions report
    // one.
    std::map<std::string, double> times_;
    // The names whose time came from a median aggregate.
    std::map<std::string, double> medians_;
    std::vector<std::string> failed_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize removes the benchmark flags it knows, so what remains is the program name and at
    // most the folder.
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [benchmark flags] [folder of result pages]\n", argv[0]);
        return 2;
    }
    const std::string pageFolder = argc == 2 ? argv[1] : QUORVIA_SAMPLE_PAGES;
    std::vector<RealCase> cases = LoadRealCases(pageFolder);
    // Real cases must be registered before RunSpecifiedBenchmarks; the fixed ones were already
    // registered during static initialisation.
    RegisterRealCases(cases);
    std::printf("page: %zu bytes\n", Page().size());
    RatioReporter reporter(cases, pageFolder);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
