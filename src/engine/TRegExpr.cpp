// Facade over the three matcher stages: compiles on first use, keeps the text being stepped
// through and answers for the last match.

#include "engine/TRegExpr.h"

#include <cstring>

namespace quorvia {

// Both compiled stages and the last match are dropped, so the next Compile or FindFirst builds
// from the new text, and MatchPos gives npos until then.
void TRegExpr::SetExpression(std::string expression) {
    expression_ = std::move(expression);
    matcher_.reset();
    program_.reset();
    matched_ = false;
}

// Kept so that a matcher built later by Compile gets the same budget; an existing matcher gets it
// at once.
void TRegExpr::SetStepBudget(std::uint64_t steps) {
    stepBudget_ = steps;
    if (matcher_)
        matcher_->SetStepBudget(steps);
}

void TRegExpr::Compile() {
    if (program_)
        return;
    auto program = std::make_unique<pattern::Program>(
        pattern::CompileTree(pattern::ParsePattern(expression_)));
    matcher_ = std::make_unique<pattern::PatternMatcher>(*program);
    if (stepBudget_)
        matcher_->SetStepBudget(*stepBudget_);
    // Moving the unique_ptr keeps the Program at its address, so the matcher built on *program
    // still refers to it.
    program_ = std::move(program);
}

int TRegExpr::GroupCount() {
    Compile();
    return program_->groupCount;
}

// Example: "ab\0cd" is searched as "ab".
bool TRegExpr::FindFirst(std::string_view text) {
    Compile();
    // The text ends at its first NUL.
    if (const void* nul = std::memchr(text.data(), 0, text.size()))
        text = text.substr(0, std::size_t(static_cast<const char*>(nul) - text.data()));
    text_ = text;
    matcher_->SetText(text);
    return Run(0);
}

bool TRegExpr::FindNext() {
    if (!matched_)
        return false;
    // Slots 0 and 1 hold the whole match's start and end; an empty match at 3 restarts the search
    // at 4, so the same empty match is not found forever.
    const std::size_t end = matcher_->Slot(1);
    return Run(end == matcher_->Slot(0) ? end + 1 : end);
}

bool TRegExpr::FindFrom(std::size_t from) {
    if (!matcher_ || from > text_.size())
        return matched_ = false;
    return Run(from);
}

bool TRegExpr::Run(std::size_t from) {
    // Cleared before the search so that a search that throws (step budget spent) does not leave an
    // earlier match's slots readable.
    matched_ = false;
    matched_ = matcher_->Search(from);
    return matched_;
}

std::size_t TRegExpr::MatchPos(int n) const {
    // Group n lives in slots 2n and 2n+1; a group that took no part has npos in one of them.
    if (!matched_ || n < 0 || n > program_->groupCount)
        return npos;
    const std::size_t from = matcher_->Slot(2 * std::size_t(n));
    const std::size_t to = matcher_->Slot(2 * std::size_t(n) + 1);
    return from == npos || to == npos || to < from ? npos : from;
}

std::size_t TRegExpr::MatchLen(int n) const {
    const std::size_t from = MatchPos(n);
    // The end slot is read only after MatchPos has checked n and the match.
    return from == npos ? 0 : matcher_->Slot(2 * std::size_t(n) + 1) - from;
}

std::string TRegExpr::Match(int n) const {
    const std::size_t from = MatchPos(n);
    return from == npos ? std::string() : std::string(text_.substr(from, MatchLen(n)));
}

} // namespace quorvia
