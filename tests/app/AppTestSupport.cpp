/*
 * Gives application tests a program folder of their own. The fixture points the program at a
 * temporary folder and collects every message box in boxes instead of showing it. It also writes
 * and reads the site, engine and other files there. The destructor gives the modal boxes back by
 * setting an empty handler.
 */
#include "AppTestSupport.h"

#include "platform/ProgramFolder.h"
#include "store/Tables.h"

#include "support/FakeEngine.h"
#include "support/GuiApplication.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quorvia::testing {

TProgramFolderFixture::TProgramFolderFixture() {
    SetProgramFolder(dir_.path().toStdString());
    SetMessageBoxHandler(
        [this](QWidget*, TBoxKind kind, const QString& caption, const QString& text) {
            // Boxes are recorded as plain strings in the order they are shown, so a test can check
            // the kind, caption and text of each.
            boxes.push_back({kind, caption.toStdString(), text.toStdString()});
        });
}

TProgramFolderFixture::~TProgramFolderFixture() {
    SetMessageBoxHandler({});
}

void TProgramFolderFixture::WriteSite(const std::string& site,
                                      const std::vector<std::string>& keywords) const {
    WriteSites({{site, keywords}});
}

void TProgramFolderFixture::WriteSites(const std::vector<TSiteKeywords>& sites) const {
    WriteSiteFiles(dir_.path().toStdString(), sites);
}

std::string TProgramFolderFixture::Path(const std::string& fileName) const {
    return dir_.path().toStdString() + "/" + fileName;
}

std::string TProgramFolderFixture::UserDataPath(const std::string& fileName) const {
    // User data lives in a separate temporary folder, in a subfolder of its own, away from the
    // program folder.
    return data_.path().toStdString() + "/Quorvia/" + fileName;
}

void TProgramFolderFixture::WriteEngines(const std::vector<std::string>& names,
                                         const std::string& origin) const {
    // A fresh TTables supplies an empty engine table, so the file holds only the given engines.
    // Each gets the same origin and the search path "/search".
    TTables tables;
    TClientDataSet& engines = tables.SE_ClientDataSet;
    for (const std::string& name : names)
        AppendEngine(engines, name, origin, "/search");
    SaveDataSet(engines, Path("SE.cds"));
}

void TProgramFolderFixture::WriteFile(const std::string& fileName, const std::string& bytes) const {
    // trunc replaces any earlier content, and binary keeps the bytes exactly as given.
    std::ofstream(Path(fileName), std::ios::binary | std::ios::trunc) << bytes;
}

std::string TProgramFolderFixture::ReadFile(const std::string& fileName) const {
    std::ifstream in(Path(fileName), std::ios::binary);
    // A missing file gives an empty string, since the stream then reads nothing.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TProgramFolderFixture::Exists(const std::string& fileName) const {
    return std::filesystem::exists(Path(fileName));
}

} // namespace quorvia::testing
