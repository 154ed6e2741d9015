// Takes the pictures of the History window for the documentation, at the size it opens with:
// a year of daily checks of three engines, with a few days not found and a week of failed checks.
//   xvfb-run -a -s "-screen 0 1400x900x24" build/tools/quorvia_history_shot <png> 30|year [dark]

#include "DarkPalette.h"

#include "history/HistoryWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstring>

using namespace quorvia;

namespace {

void WriteYear(THistoryStore& store, Date today) {
    const char* const engines[] = {"Example Web", "Example News", "Example Directory"};
    for (int back = 364; back >= 0; --back) {
        const Date day(today.Days() - std::chrono::days(back));
        for (int e = 0; e < 3; ++e) {
            if (e == 1 && back > 200 && back < 208)
                continue; // failed checks: a gap
            // Each engine drifts in its own slow wave, now and then a few places down.
            const int position = 4 + e * 4 +
                                 int(std::lround(3 * std::sin((back + e * 40) / 23.0))) +
                                 (back % 11 == e ? 3 : 0);
            TPairMeasurement m{"www.shoes.example", engines[e], "red shoes", 20, day, {}, {}};
            const bool found = !(e == 2 && back % 47 == 3);
            for (int p = 1; p <= 20; ++p) {
                const bool own = found && p == position;
                m.results.push_back(
                    {p, (p + 9) / 10,
                     own ? "http://www.shoes.example/red.html"
                         : "http://shop" + std::to_string((p * 7 + back / 30) % 23) + ".example/"});
                if (own)
                    m.found.push_back(m.results.back());
            }
            store.Append(m);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    if (argc > 3 && std::strcmp(argv[3], "dark") == 0)
        UseDarkPalette(app);
    QTemporaryDir folder;
    THistoryStore store(folder.filePath(QStringLiteral("History.db")).toStdString(), nullptr);
    const Date today(2026, 12, 11);
    WriteYear(store, today);

    THistoryWindow window(nullptr, store, "www.shoes.example", "red shoes", "Example Web", today);
    window.SetRange(std::strcmp(argv[2], "year") == 0 ? THistoryRange::Year
                                                      : THistoryRange::Days30);
    window.move(20, 20);
    window.show();
    QTimer::singleShot(900, [&] {
        window.grab().save(QString::fromUtf8(argv[1]));
        window.close();
        app.quit();
    });
    return QApplication::exec();
}
