/*
 * Reads and writes the request policy. LoadRequestPolicy builds a fresh record from section "inet"
 * of the settings file and from the proxy list, then replaces the global RequestPolicy in one
 * assignment at the end. SaveRequestPolicy writes the global back to the same two places. Pauses
 * are read through SecondsOr and written through SecondsText.
 */
#include "settings/RequestPolicy.h"

#include "platform/ProfileFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Text.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace quorvia {

TRequestPolicy RequestPolicy;

namespace {

constexpr std::string_view section = "inet";

double SecondsOr(const ProfileFile& ini, std::string_view key, double fallback) {
    bool ok = false;
    const double seconds = QString::fromStdString(ini.ReadString(section, key, "")).toDouble(&ok);
    return ok ? std::max(0.0, seconds) : fallback;
}

std::string ProxyListPath() {
    return UserFile("proxy.lst");
}

std::vector<std::string> NonBlankLines(const std::string& path) {
    std::vector<std::string> lines;
    for (const std::string& line : ReadLineList(path))
        if (std::string text = Trim(line); !text.empty())
            lines.push_back(std::move(text));
    return lines;
}

} // namespace

// Six significant digits in the shortest form: 1.5 gives "1.5", 2 gives "2", 0.1234567 gives
// "0.123457".
std::string SecondsText(double seconds) {
    return QString::number(seconds, 'g', 6).toStdString();
}

void LoadRequestPolicy() {
    const ProfileFile ini = ProgramSettingsFile();
    TRequestPolicy loaded;
    // An older file is a section that holds keys but no PauseFrom. Setting both defaults to 0
    // first makes the fallbacks below give 0 to 0 for it; a missing section keeps 2 to 6.
    const bool olderFile =
        !ini.ReadSection(section).empty() && ini.ReadString(section, "PauseFrom", "").empty();
    if (olderFile)
        loaded.PauseFrom = loaded.PauseTo = 0;
    loaded.PauseFrom = SecondsOr(ini, "PauseFrom", loaded.PauseFrom);
    // PauseFrom is read first because the upper end is clamped to it: 5 and 3 load as 5 to 5.
    loaded.PauseTo = std::max(loaded.PauseFrom, SecondsOr(ini, "PauseTo", loaded.PauseTo));
    loaded.RotateUserAgent = ini.ReadInteger(section, "RotateUserAgent", 0) == 1;
    loaded.ProxyList = NonBlankLines(ProxyListPath());
    RequestPolicy = loaded;
}

void SaveRequestPolicy() {
    ProfileFile ini = ProgramSettingsFile();
    const TRequestPolicy& p = RequestPolicy;
    ini.WriteString(section, "PauseFrom", SecondsText(p.PauseFrom));
    ini.WriteString(section, "PauseTo", SecondsText(p.PauseTo));
    ini.WriteInteger(section, "RotateUserAgent", p.RotateUserAgent ? 1 : 0);
    const std::string path = ProxyListPath();
    if (p.ProxyList.empty()) {
        std::remove(path.c_str());
        return;
    }
    // Proxies may carry passwords: the file is the user's alone before anything is written to it.
    const std::string temporary = path + ".new";
    bool written = false;
    {
        // The stream lives in this block so it is closed before the rename or removal. Permissions
        // are narrowed before any line goes in; if that fails, nothing is written.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        std::error_code denied;
        std::filesystem::permissions(
            temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            denied);
        if (out && !denied) {
            for (const std::string& proxy : p.ProxyList)
                out << proxy << "\n";
            out.flush();
            written = bool(out);
        }
    }
    // The ini keys are already written by now, so a throw leaves them saved while "proxy.lst"
    // keeps its old contents.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("Unable to write to " + path);
    }
}

std::vector<std::string> UserAgentList() {
    return NonBlankLines(ShippedFile("ua.lst"));
}

} // namespace quorvia
