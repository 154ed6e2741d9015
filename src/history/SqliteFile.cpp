/*
 * Wraps one SQLite connection for the history. TSqliteFile opens and closes the connection;
 * TStatement prepares, binds, steps and reads one statement on it; TTransaction pairs BEGIN with
 * COMMIT or, when left uncommitted, ROLLBACK. Every failure goes through TSqliteFile::Fail, which
 * throws HistoryError carrying the connection's latest message, so callers only ever see errors as
 * exceptions. BEGIN and COMMIT are prepared on first use and kept on the connection for reuse.
 */
#include "history/SqliteFile.h"

namespace quorvia {

// When preparation fails, Fail throws with the connection's message before stmt_ takes anything.
TStatement::TStatement(TSqliteFile& file, std::string_view sql) : file_(file) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(file.Handle(), sql.data(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        file.Fail();
    stmt_.reset(raw);
}

TStatement& TStatement::Bind(int index, std::int64_t number) {
    sqlite3_bind_int64(stmt_.get(), index, number);
    return *this;
}

TStatement& TStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the viewed string need not live
    // until Step.
    sqlite3_bind_text(stmt_.get(), index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return *this;
}

TStatement& TStatement::BindNull(int index) {
    sqlite3_bind_null(stmt_.get(), index);
    return *this;
}

bool TStatement::Step() {
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement is reset before throwing so that it can run again; Fail never returns.
    sqlite3_reset(stmt_.get());
    file_.Fail();
}

void TStatement::Run() {
    Step();
    Reset();
}

void TStatement::Reset() {
    sqlite3_reset(stmt_.get());
}

bool TStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

std::int64_t TStatement::Integer(int column) const {
    return sqlite3_column_int64(stmt_.get(), column);
}

// Reading the column as a blob takes its length from sqlite3_column_bytes and keeps any zero
// bytes; a NULL column gives an empty view. The view lasts only until the statement steps or
// resets.
std::string_view TStatement::Text(int column) const {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt_.get(), column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(stmt_.get(), column)))
                : std::string_view();
}

TSqliteFile::TSqliteFile(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // The handle is owned before the check, so a connection that opened with an error is still
    // closed when Fail throws; only a null handle has no message to read.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        if (!raw)
            throw HistoryError("out of memory");
        Fail();
    }
}

void TSqliteFile::Exec(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail();
}

void TSqliteFile::Fail() const {
    throw HistoryError(sqlite3_errmsg(db_.get()));
}

void TSqliteFile::Begin() {
    if (!begin_)
        begin_ = std::make_unique<TStatement>(*this, "BEGIN");
    begin_->Run();
}

void TSqliteFile::Commit() {
    if (!commit_)
        commit_ = std::make_unique<TStatement>(*this, "COMMIT");
    commit_->Run();
}

void TSqliteFile::Rollback() noexcept {
    sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

TTransaction::TTransaction(TSqliteFile& file) : file_(file) {
    file_.Begin();
}

// Commit clears open_ only after COMMIT succeeded, so a failed COMMIT is still rolled back here.
TTransaction::~TTransaction() {
    if (open_)
        file_.Rollback();
}

void TTransaction::Commit() {
    file_.Commit();
    open_ = false;
}

} // namespace quorvia
