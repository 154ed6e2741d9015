// The history file: built complete under a temporary name, then only appended to, one
// transaction per measurement. Texts that repeat from check to check (pairs, links, hosts)
// are kept once and referred to by id, which keeps a year of daily full result lists small.

#include "history/HistoryStore.h"

#include "engine/PositionBook.h"
#include "engine/ResultLink.h"
#include "view/ResultsViewBuilder.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <tuple>

namespace quorvia {

namespace {

namespace fs = std::filesystem;

// The value written under meta 'format' in a new file, and required of an existing file before
// anything is written to it.
constexpr const char* kFormat = "quorvia-history 1";

// results keeps a whole list as two parallel JSON arrays. result_rows pairs them by array index
// through json_each and turns the 0-based key into position key+1. Its LEFT JOIN to urls leaves a
// null url id as a null url.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE pairs(id INTEGER PRIMARY KEY, site TEXT NOT NULL, engine TEXT NOT NULL,
                   keyword TEXT NOT NULL, UNIQUE(site, engine, keyword));
CREATE TABLE hosts(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE urls(id INTEGER PRIMARY KEY, url TEXT NOT NULL UNIQUE,
                  host INTEGER NOT NULL REFERENCES hosts);
CREATE TABLE checks(id INTEGER PRIMARY KEY, pair INTEGER NOT NULL REFERENCES pairs,
                    day INTEGER NOT NULL, depth INTEGER, listed INTEGER NOT NULL);
CREATE INDEX checks_by_pair ON checks(pair, day);
CREATE TABLE found(check_id INTEGER NOT NULL, position INTEGER NOT NULL, page INTEGER NOT NULL,
                   url INTEGER NOT NULL, PRIMARY KEY(check_id, position)) WITHOUT ROWID;
CREATE TABLE results(check_id INTEGER PRIMARY KEY, urls TEXT NOT NULL, pages TEXT NOT NULL);
CREATE VIEW result_rows(check_id, position, page, url) AS
    SELECT r.check_id, u.key + 1, p.value, urls.url
    FROM results r JOIN json_each(r.urls) u JOIN json_each(r.pages) p ON p.key = u.key
    LEFT JOIN urls ON urls.id = u.value;
)sql";

std::string FileMessage(const std::string& path, const std::string& reason) {
    return "The ranking history \"" + path + "\" cannot be used: " + reason;
}

// An index outside the record, negative ones included, yields a shared empty Value instead of
// reading past the record. Seed can therefore pass any index it looked up.
const Value& Field(const Record& record, int index) {
    static const Value null;
    return index >= 0 && std::size_t(index) < record.size() ? record[std::size_t(index)] : null;
}

// A number of a JSON array and its comma, without a string of its own.
void AppendJsonNumber(std::string& out, std::int64_t number) {
    // 24 chars hold any int64 in decimal with its sign (at most 20). The pointer to_chars returns
    // marks the end of the written digits.
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    out += ',';
}

} // namespace

// Year times 10000 plus month times 100 plus day, so month 3, day 5 add 305. Numeric order of day
// numbers is date order, which the SQL comparisons and ORDER BY on day rely on.
std::int64_t DayNumber(Date date) {
    return std::int64_t(date.Year()) * 10000 + date.Month() * 100 + date.Day();
}

// Inverse of DayNumber: last four digits 0305 split back into month 3 (day / 100 % 100) and day 5
// (day % 100).
Date DayDate(std::int64_t day) {
    return Date(int(day / 10000), unsigned(day / 100 % 100), unsigned(day % 100));
}

// Statements prepared once per connection and bound and run again and again by Append and Seed.
// Every path of the constructor drops them before file_ closes.
struct THistoryStore::TStatements {
    explicit TStatements(TSqliteFile& f)
        : findPair(f, "SELECT id FROM pairs WHERE site=? AND engine=? AND keyword=?"),
          addPair(f, "INSERT INTO pairs(site, engine, keyword) VALUES(?, ?, ?)"),
          findUrl(f, "SELECT id FROM urls WHERE url=?"),
          addUrl(f, "INSERT INTO urls(url, host) VALUES(?, ?)"),
          findHost(f, "SELECT id FROM hosts WHERE name=?"),
          addHost(f, "INSERT INTO hosts(name) VALUES(?)"),
          addCheck(f, "INSERT INTO checks(pair, day, depth, listed) VALUES(?, ?, ?, ?)"),
          addFound(f, "INSERT INTO found(check_id, position, page, url) VALUES(?, ?, ?, ?)"),
          addFoundOnce(f, "INSERT OR IGNORE INTO found(check_id, position, page, url) "
                          "VALUES(?, ?, ?, ?)"),
          addResults(f, "INSERT INTO results(check_id, urls, pages) VALUES(?, ?, ?)") {}
    TStatement findPair, addPair, findUrl, addUrl, findHost, addHost, addCheck, addFound,
        addFoundOnce, addResults;
};

THistoryStore::THistoryStore(const std::string& path, const TClientDataSet* seedFrom)
    : path_(path) {
    try {
        if (!fs::exists(path_)) {
            // Built whole beside its place: a half-made file never carries the name.
            const std::string temp = path_ + ".tmp";
            // Errors from removing a leftover temp file are ignored, since usually there is none.
            std::error_code ignored;
            fs::remove(temp, ignored);
            try {
                file_ =
                    std::make_unique<TSqliteFile>(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
                // Schema and format mark go into the temp file before any seeding, so the renamed
                // file always passes the format check below.
                file_->Exec(kSchema);
                TStatement(*file_, "INSERT INTO meta(key, value) VALUES('format', ?)")
                    .Bind(1, kFormat)
                    .Run();
                // Seed writes through the prepared statements, so they exist only while the temp
                // connection is open.
                statements_ = std::make_unique<TStatements>(*file_);
                if (seedFrom)
                    Seed(*seedFrom);
                // The temp connection closes before the rename, and the ids cached while seeding
                // are dropped, so the reopened connection starts with empty caches.
                statements_.reset();
                file_.reset();
                ForgetCachedIds();
                // The rename comes last. If it or any step before it throws, the catch closes the
                // file and deletes the temp, so no partial file ever carries path_.
                fs::rename(temp, path_);
            } catch (...) {
                statements_.reset();
                file_.reset();
                fs::remove(temp, ignored);
                throw;
            }
        }
        // Opened without CREATE: the file is either the existing one or the one just renamed into
        // place.
        file_ = std::make_unique<TSqliteFile>(path_, SQLITE_OPEN_READWRITE);
        // Only reading until the file is known to be a history: anything else stays as it is.
        {
            TStatement format(*file_, "SELECT value FROM meta WHERE key='format'");
            if (!format.Step() || format.Text(0) != kFormat)
                throw HistoryError("it is not a ranking history of this program");
        }
        // Folding the log syncs the file: left to scan starts (FoldLog), and in between only
        // when the log passes about 40 MB, it seldom falls inside a pair's walk.
        file_->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                    "PRAGMA wal_autocheckpoint=10000");
        statements_ = std::make_unique<TStatements>(*file_);
    } catch (const HistoryError& e) {
        statements_.reset();
        file_.reset();
        throw HistoryError(FileMessage(path_, e.what()));
    } catch (const fs::filesystem_error& e) {
        statements_.reset();
        file_.reset();
        throw HistoryError(FileMessage(path_, e.code().message()));
    }
}

THistoryStore::~THistoryStore() = default;

// Called whenever cached ids may no longer match the connection's rows: after the seeding
// connection closes and after a failed Append.
void THistoryStore::ForgetCachedIds() {
    urlIds_.clear();
    hostIds_.clear();
    pairIds_.clear();
}

namespace {

// The id of the row find selects with the key bound by bind, or of the row add inserts with
// the same key (add's other values bound already).
template <typename Bind>
std::int64_t FindOrAdd(TSqliteFile& file, TStatement& find, TStatement& add, Bind bind) {
    // The id is read before Reset, which would discard the row. find is reset either way, so it is
    // ready for the next key.
    bind(find);
    const bool known = find.Step();
    const std::int64_t id = known ? find.Integer(0) : 0;
    find.Reset();
    if (known)
        return id;
    bind(add);
    add.Run();
    // LastInsertId is the rowid of the insert just run, which for these tables is the INTEGER
    // PRIMARY KEY id.
    return file.LastInsertId();
}

} // namespace

std::int64_t THistoryStore::PairId(std::string_view site, std::string_view engine,
                                   std::string_view keyword) {
    // The parts are joined with NUL separators into one cache key. Site "ab" with engine "c" gives
    // "ab\0c\0…", which differs from site "a" with engine "bc", unlike a plain concatenation.
    std::string key;
    for (std::string_view part : {site, engine, keyword}) {
        key += part;
        key += '\0';
    }
    if (const auto known = pairIds_.find(key); known != pairIds_.end())
        return known->second;
    // The id, found or newly inserted, stays cached for this connection until ForgetCachedIds
    // clears it.
    return pairIds_[key] =
               FindOrAdd(*file_, statements_->findPair, statements_->addPair,
                         [&](TStatement& s) { s.Bind(1, site).Bind(2, engine).Bind(3, keyword); });
}

std::int64_t THistoryStore::HostId(const std::string& host) {
    if (const auto known = hostIds_.find(host); known != hostIds_.end())
        return known->second;
    return hostIds_[host] = FindOrAdd(*file_, statements_->findHost, statements_->addHost,
                                      [&](TStatement& s) { s.Bind(1, host); });
}

std::int64_t THistoryStore::UrlId(const std::string& link) {
    if (const auto known = urlIds_.find(link); known != urlIds_.end())
        return known->second;
    // The host id is bound to add's second parameter here, because FindOrAdd binds only the key.
    // The host is looked up, and added if new, even when the url turns out to be in the file
    // already.
    statements_->addUrl.Bind(2, HostId(SiteHost(link)));
    return urlIds_[link] = FindOrAdd(*file_, statements_->findUrl, statements_->addUrl,
                                     [&](TStatement& s) { s.Bind(1, link); });
}

std::int64_t THistoryStore::AddCheck(std::int64_t pair, Date date, std::optional<int> depth,
                                     bool listed) {
    TStatement& add = statements_->addCheck;
    add.Bind(1, pair).Bind(2, DayNumber(date));
    // Seeded checks pass no depth and store SQL NULL.
    if (depth)
        add.Bind(3, *depth);
    else
        add.BindNull(3);
    add.Bind(4, listed ? 1 : 0).Run();
    return file_->LastInsertId();
}

void THistoryStore::AddFound(std::int64_t check, const TResultEntry& entry, bool ignoreRepeat) {
    // Seeding uses INSERT OR IGNORE because two records of one pair and day may claim the same
    // position. The primary key (check_id, position) then keeps the first. In Append such a repeat
    // throws and the whole measurement is rolled back.
    TStatement& add = ignoreRepeat ? statements_->addFoundOnce : statements_->addFound;
    add.Bind(1, check).Bind(2, entry.position).Bind(3, entry.page).Bind(4, UrlId(entry.link)).Run();
}

void THistoryStore::Append(const TPairMeasurement& m) {
    if (!statements_)
        throw HistoryError("the ranking history is not open");
    try {
        TTransaction transaction(*file_);
        const std::int64_t check =
            AddCheck(PairId(m.siteName, m.engineName, m.keyword), m.date, m.depth, true);
        for (const TResultEntry& entry : m.found)
            AddFound(check, entry, false);
        if (!m.results.empty()) {
            // One row per list: positions 1, 2, ... in order, as JSON arrays of url ids
            // (null for a result without a link) and of result pages.
            std::string& urls = urlsJson_;
            std::string& pages = pagesJson_;
            // Example: results with url ids 7, none and 9 on pages 1, 1, 2 give "[7,null,9," and
            // "[1,1,2,". Each trailing comma becomes the closing bracket. The non-empty test above
            // guarantees there is a comma to replace.
            urls.assign(1, '[');
            pages.assign(1, '[');
            for (const TResultEntry& entry : m.results) {
                if (entry.link.empty())
                    urls += "null,";
                else
                    AppendJsonNumber(urls, UrlId(entry.link));
                AppendJsonNumber(pages, entry.page);
            }
            urls.back() = ']';
            pages.back() = ']';
            statements_->addResults.Bind(1, check).Bind(2, urls).Bind(3, pages).Run();
        }
        transaction.Commit();
    } catch (...) {
        ForgetCachedIds(); // ids handed out in the rolled-back transaction are gone
        throw;
    }
}

void THistoryStore::FoldLog() {
    if (!file_)
        return;
    // A passive checkpoint copies what it can without waiting on readers or writers. Any result
    // but SQLITE_OK is handed to file_->Fail.
    if (sqlite3_wal_checkpoint_v2(file_->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr) != SQLITE_OK)
        file_->Fail();
}

// Groups the records by day and pair before writing. Each (day, site, engine, keyword) becomes one
// unlisted check with no depth, holding every link any record placed there that day. The std::map
// orders the checks by day first, then site, engine and keyword.
void THistoryStore::Seed(const TClientDataSet& rankings) {
    const auto index = [&](const char* name) { return rankings.FindFieldIndex(name); };
    const int site = index("SiteName"), engine = index("SENAME"), keyword = index("Keyword"),
              url = index("url");
    struct TPoint {
        int date, position, page;
    };
    // What a record remembers: now, the check before, and the best, each with its date.
    const TPoint points[] = {{index("DT"), index("Position"), index("Page")},
                             {index("DTLast"), index("LastPosition"), index("LastPage")},
                             {index("DTBest"), index("BestPosition"), index("BestPage")}};
    // A field of another type, or an empty one, reads as empty text.
    const auto text = [](const Value& v) {
        const auto* s = std::get_if<std::string>(&v);
        return s ? *s : std::string();
    };
    // A field of another type, or an empty one, reads as 0.
    const auto number = [](const Value& v) {
        const auto* n = std::get_if<std::int32_t>(&v);
        return n ? int(*n) : 0;
    };
    // (day, site, engine, keyword) -> the links met that day.
    std::map<std::tuple<std::int64_t, std::string, std::string, std::string>,
             std::vector<TResultEntry>>
        checks;
    for (const Record& r : rankings.AllRecords()) {
        const std::string link = text(Field(r, url));
        // A not-found record has no date of its own, and its best belonged to a link that
        // is no longer known.
        if (IsNotFoundUrl(link))
            continue;
        std::vector<std::int64_t> days;
        for (const TPoint& p : points) {
            const auto* date = std::get_if<Date>(&Field(r, p.date));
            const int position = number(Field(r, p.position));
            // A point without a date, or with a position of 0 or less, is no measurement and is
            // skipped.
            if (!date || position <= 0)
                continue;
            const std::int64_t day = DayNumber(*date);
            // Points are visited as now, last, best. When DTLast and DTBest fall on one day, the
            // DTLast point is kept and the best one skipped.
            if (std::find(days.begin(), days.end(), day) != days.end())
                continue; // of two facts of one day, the later one holds
            days.push_back(day);
            checks[{day, text(Field(r, site)), text(Field(r, engine)), text(Field(r, keyword))}]
                .push_back({position, number(Field(r, p.page)), link});
        }
    }
    // The whole seed is one transaction, written into the temp file before its rename.
    TTransaction transaction(*file_);
    for (const auto& [key, found] : checks) {
        const auto& [day, siteName, engineName, keywordText] = key;
        const std::int64_t check =
            AddCheck(PairId(siteName, engineName, keywordText), DayDate(day), std::nullopt, false);
        for (const TResultEntry& entry : found)
            AddFound(check, entry, true);
    }
    transaction.Commit();
}

std::vector<THistoryCheck> THistoryStore::KeywordChecks(std::string_view site,
                                                        std::string_view keyword,
                                                        std::optional<Date> from) {
    TStatement query(*file_, R"sql(
        SELECT c.id, p.engine, c.day, c.depth, c.listed, f.position, f.page, u.url
        FROM pairs p JOIN checks c ON c.pair = p.id
        LEFT JOIN found f ON f.check_id = c.id LEFT JOIN urls u ON u.id = f.url
        WHERE p.site = ? AND p.keyword = ? AND c.day >= ?
        ORDER BY p.engine, c.day, c.id, f.position)sql");
    // With no from, 0 is bound, which lies below every day number, so every check matches.
    query.Bind(1, site).Bind(2, keyword).Bind(3, from ? DayNumber(*from) : 0);
    std::vector<THistoryCheck> checks;
    while (query.Step()) {
        // ORDER BY ... c.id keeps the rows of one check together, so a new check starts whenever
        // the id changes. A check without found rows comes as one row with NULL found columns from
        // the LEFT JOIN, which the IsNull test below leaves with an empty found.
        if (checks.empty() || checks.back().id != query.Integer(0)) {
            THistoryCheck& check = checks.emplace_back();
            check.id = query.Integer(0);
            check.engine = query.Text(1);
            check.date = DayDate(query.Integer(2));
            check.depth = int(query.Integer(3));
            check.listed = query.Integer(4) != 0;
        }
        if (!query.IsNull(5))
            checks.back().found.push_back(
                {int(query.Integer(5)), int(query.Integer(6)), std::string(query.Text(7))});
    }
    return checks;
}

std::optional<int> THistoryStore::PositionBefore(std::string_view site, std::string_view engine,
                                                 std::string_view keyword, std::string_view link,
                                                 Date before) {
    // Takes the pair's latest check before the day, with the highest id winning ties on a day,
    // then the link's lowest position in it. The numbered parameters let ?4 sit in the subquery. A
    // check that did not meet the link yields NULL, and no earlier check yields no row; both give
    // nothing.
    TStatement query(*file_, R"sql(
        SELECT (SELECT MIN(f.position) FROM found f JOIN urls u ON u.id = f.url
                WHERE f.check_id = c.id AND u.url = ?4)
        FROM pairs p JOIN checks c ON c.pair = p.id
        WHERE p.site = ?1 AND p.engine = ?2 AND p.keyword = ?3 AND c.day < ?5
        ORDER BY c.day DESC, c.id DESC LIMIT 1)sql");
    query.Bind(1, site).Bind(2, engine).Bind(3, keyword).Bind(4, link).Bind(5, DayNumber(before));
    if (!query.Step() || query.IsNull(0))
        return std::nullopt;
    return int(query.Integer(0));
}

namespace {

// The numbers of a JSON array of whole numbers and nulls ("[3,null,7]"); 0 for a null.
std::vector<std::int64_t> JsonNumbers(std::string_view text) {
    std::vector<std::int64_t> numbers;
    // Only digits and "null" are read as values. On 'n' four characters are skipped, and brackets
    // and commas are stepped over. "[3,null,7]" gives 3, 0, 7, and Competitors treats 0 as a
    // result without a link.
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            std::int64_t n = 0;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                n = n * 10 + (text[at++] - '0');
            numbers.push_back(n);
        } else if (c == 'n') {
            numbers.push_back(0);
            at += 4;
        } else {
            ++at;
        }
    }
    return numbers;
}

} // namespace

std::vector<TCompetitor> THistoryStore::Competitors(std::int64_t checkId, std::string_view site) {
    TStatement list(*file_, "SELECT urls, pages FROM results WHERE check_id = ?");
    // The pair's listed check before this one.
    TStatement previous(*file_, R"sql(
        SELECT r.urls, '' FROM results r WHERE r.check_id = (
            SELECT e.id FROM checks c JOIN checks e ON e.pair = c.pair AND e.listed = 1
                AND (e.day < c.day OR (e.day = c.day AND e.id < c.id))
            WHERE c.id = ? ORDER BY e.day DESC, e.id DESC LIMIT 1))sql");
    const auto read = [&](TStatement& query, std::vector<std::int64_t>& urls,
                          std::vector<std::int64_t>& pages) {
        // Both queries take checkId as their only parameter. With no row the vectors stay empty: a
        // missing list gives no rows, and a missing previous list leaves every move unset.
        query.Bind(1, checkId);
        if (query.Step()) {
            urls = JsonNumbers(query.Text(0));
            pages = JsonNumbers(query.Text(1));
        }
    };
    std::vector<std::int64_t> urls, pages, previousUrls, unused;
    read(list, urls, pages);
    read(previous, previousUrls, unused);

    struct TUrl {
        std::string link, host;
        std::int64_t hostId = 0;
    };
    std::map<std::int64_t, TUrl> known;
    TStatement lookUp(*file_, "SELECT u.url, u.host, h.name FROM urls u JOIN hosts h "
                              "ON h.id = u.host WHERE u.id = ?");
    // Each url id is looked up at most once per call. An id without a row caches an empty TUrl
    // with hostId 0.
    const auto url = [&](std::int64_t id) -> const TUrl& {
        auto [at, added] = known.try_emplace(id);
        if (added) {
            lookUp.Bind(1, id);
            if (lookUp.Step())
                at->second = {std::string(lookUp.Text(0)), std::string(lookUp.Text(2)),
                              lookUp.Integer(1)};
            lookUp.Reset();
        }
        return at->second;
    };

    // The host's best position in the previous list.
    std::map<std::int64_t, int> before;
    // emplace keeps the first entry, which is each host's lowest position in the previous list. A
    // host at positions 2 and 5 keeps 2.
    for (std::size_t i = 0; i < previousUrls.size(); ++i)
        if (previousUrls[i] != 0)
            before.emplace(url(previousUrls[i]).hostId, int(i) + 1);

    std::vector<TCompetitor> rows;
    std::map<std::int64_t, int> bestNow;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        TCompetitor& row = rows.emplace_back();
        row.position = int(i) + 1;
        row.page = i < pages.size() ? int(pages[i]) : 0;
        if (urls[i] == 0)
            continue;
        const TUrl& u = url(urls[i]);
        row.link = u.link;
        row.host = u.host;
        row.own = IsSiteLink(site, row.link);
        // The same rule applies to the current list, so a host's second link reports the move of
        // its first. Example: best 2 before and 5 now gives move 2 - 5 = -3, three places down.
        const int now = bestNow.emplace(u.hostId, row.position).first->second;
        // Without a previous list, move stays empty and hostSeenFirstHere stays false.
        if (previousUrls.empty())
            continue;
        if (const auto then = before.find(u.hostId); then != before.end())
            row.move = then->second - now;
        else
            row.hostSeenFirstHere = true;
    }
    return rows;
}

namespace {

// While it lives, the connection reads through a memory map and keeps a large page cache: a
// whole history is read in index order, which is scattered over the file, and every page it
// needs would otherwise be a read call of its own, many of them more than once.
class TWideReading {
public:
    explicit TWideReading(TSqliteFile& file) : file_(file) {
        // mmap_size is 1 GiB, and a negative cache_size counts KiB, so -131072 is 128 MiB.
        file_.Exec("PRAGMA mmap_size=1073741824; PRAGMA cache_size=-131072");
    }
    ~TWideReading() {
        // Restores no mapping and SQLite's default cache of -2000. Errors are ignored here, since
        // a destructor must not throw.
        sqlite3_exec(file_.Handle(), "PRAGMA mmap_size=0; PRAGMA cache_size=-2000", nullptr,
                     nullptr, nullptr);
    }
    TWideReading(const TWideReading&) = delete;
    TWideReading& operator=(const TWideReading&) = delete;

private:
    TSqliteFile& file_;
};

} // namespace

void THistoryStore::ForEachRow(const std::optional<std::string>& site,
                               const std::function<void(const THistoryRow&)>& emit) {
    const TWideReading wide(*file_);
    // The tables are read front to back, each once, and put in order here: following the
    // indexes instead costs a look-up in each of three tables per row, scattered over the file.
    struct TPair {
        std::string site, engine, keyword;
    };
    std::vector<TPair> pairs;
    // Pair slots follow the site, engine, keyword order, so sorting checks by slot below gives the
    // export's order.
    std::unordered_map<std::int64_t, std::uint32_t> pairSlot; // pair id -> place in pairs
    {
        TStatement query(*file_, std::string("SELECT id, site, engine, keyword FROM pairs") +
                                     (site ? " WHERE site = ?" : "") +
                                     " ORDER BY site, engine, keyword");
        if (site)
            query.Bind(1, *site);
        while (query.Step()) {
            pairSlot.emplace(query.Integer(0), std::uint32_t(pairs.size()));
            pairs.push_back({std::string(query.Text(1)), std::string(query.Text(2)),
                             std::string(query.Text(3))});
        }
    }
    struct TFound {
        std::int32_t position, page;
        std::int64_t url;
    };
    struct TCheck {
        std::int64_t id;
        std::uint32_t pair;
        std::int32_t day, depth;
        std::uint32_t firstFound = 0, foundCount = 0; // its rows in found
    };
    std::vector<TCheck> checks; // read by id, then put in the export's order
    {
        TStatement query(*file_, "SELECT id, pair, day, depth FROM checks ORDER BY id");
        // Checks of pairs not selected are dropped here, which also keeps their found rows out of
        // the merge below.
        while (query.Step())
            if (const auto slot = pairSlot.find(query.Integer(1)); slot != pairSlot.end())
                checks.push_back({query.Integer(0), slot->second, std::int32_t(query.Integer(2)),
                                  std::int32_t(query.Integer(3))});
    }
    std::vector<TFound> found;
    {
        // Both in order of check id: each check takes the run of found rows that follows it.
        TStatement query(*file_, "SELECT check_id, position, page, url FROM found "
                                 "ORDER BY check_id, position");
        auto check = checks.begin();
        while (query.Step()) {
            const std::int64_t id = query.Integer(0);
            // checks is still in id order here. Found rows of dropped checks fail the id test and
            // are skipped, and once checks runs out the remaining rows can matter to none.
            while (check != checks.end() && check->id < id)
                ++check;
            if (check == checks.end())
                break;
            if (check->id != id)
                continue;
            // A check's found rows arrive one after another, so [firstFound, firstFound +
            // foundCount) is its run in found.
            if (check->foundCount++ == 0)
                check->firstFound = std::uint32_t(found.size());
            found.push_back(
                {std::int32_t(query.Integer(1)), std::int32_t(query.Integer(2)), query.Integer(3)});
        }
    }
    // Sorted only after the merge, which needs id order. The id breaks ties between checks of one
    // pair and day.
    std::sort(checks.begin(), checks.end(), [](const TCheck& a, const TCheck& b) {
        return std::tie(a.pair, a.day, a.id) < std::tie(b.pair, b.day, b.id);
    });
    std::unordered_map<std::int64_t, std::string> urls; // the few the site's links use
    TStatement urlQuery(*file_, "SELECT url FROM urls WHERE id = ?");
    // Returns a view into the map's value. unordered_map keeps element addresses on insert, so
    // views already handed out stay valid. An id without a row reads as empty.
    const auto url = [&](std::int64_t id) -> std::string_view {
        auto [at, added] = urls.try_emplace(id);
        if (added) {
            urlQuery.Bind(1, id);
            if (urlQuery.Step())
                at->second = urlQuery.Text(0);
            urlQuery.Reset();
        }
        return at->second;
    };

    // One row object is reused for every call. Its views point into pairs and urls, which live
    // only until this function returns, so emit must copy what it keeps.
    THistoryRow row;
    // -1 matches no day number, so the first check always sets the date. Later checks convert it
    // only when the day changes.
    std::int32_t day = -1;
    for (const TCheck& check : checks) {
        if (check.day != day) {
            day = check.day;
            row.date = DayDate(day);
        }
        const TPair& pair = pairs[check.pair];
        row.site = pair.site;
        row.engine = pair.engine;
        row.keyword = pair.keyword;
        row.depth = check.depth;
        // A check with no found rows is emitted once as not found: empty url, position and page 0.
        if (check.foundCount == 0) {
            row.url = {};
            row.position = row.page = 0;
            emit(row);
            continue;
        }
        for (std::uint32_t i = check.firstFound; i < check.firstFound + check.foundCount; ++i) {
            row.url = url(found[i].url);
            row.position = found[i].position;
            row.page = found[i].page;
            emit(row);
        }
    }
}

std::vector<std::string> THistoryStore::Sites() {
    // Reads pairs, not checks, so a site with a pair but no check still appears.
    TStatement query(*file_, "SELECT DISTINCT site FROM pairs ORDER BY site");
    std::vector<std::string> sites;
    while (query.Step())
        sites.emplace_back(query.Text(0));
    return sites;
}

} // namespace quorvia
